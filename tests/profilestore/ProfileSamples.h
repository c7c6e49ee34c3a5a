#pragma once

#include "records/ConvertRecords.h"

#include <QString>

#include <ostream>
#include <vector>

// Profiles for the tests, each part filled with values other than the records' defaults, so that
// a field that is lost or swapped on the way through a file shows.
struct SampleProfile {
    const char *caseName; // a test name: letters, digits and "_"
    TProfile profile;
};

inline void PrintTo(const SampleProfile &sample, std::ostream *out)
{
    *out << sample.caseName;
}

// One profile per kind of part and per alternative of a part: every format record, resize by
// size, by per cent and none, crop auto, manual, both and neither, text and image watermarks with
// and without shadow, texts that XML cannot carry as they are, extreme numbers.
std::vector<SampleProfile> SampleProfiles();

// A profile holding every part, for the tests of the store.
TProfile FullProfile();
