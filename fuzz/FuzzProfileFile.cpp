// libFuzzer target: the profile file reader, which reads whatever lies in the user's profile
// folder. The writer serves as the oracle: a profile the reader accepts, written and read again,
// must be accepted again and give the very same text, or a value was lost or changed on the way.
#include "profilestore/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<TProfile> profile = ProfileFromXml(content);
    if (!profile)
        return 0;
    const QByteArray written = ProfileToXml(*profile);
    const std::optional<TProfile> again = ProfileFromXml(written);
    if (!again || ProfileToXml(*again) != written)
        std::abort();
    return 0;
}
