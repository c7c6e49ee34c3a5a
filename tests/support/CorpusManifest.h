#pragma once

#include <QSize>
#include <QString>

#include <map>
#include <ostream>
#include <vector>

// The shared corpus's manifest: one row per file with the outcome expected of a reader and what
// ImageMagick made of the file when the corpus was assembled.
struct CorpusEntry {
    QString path;           // relative to the corpus folder
    QString expect;         // valid, edge or invalid
    QString identifyFormat; // ImageMagick's name of the format, empty where it could not read the file
    QSize identifySize;     // empty where ImageMagick could not read the file
    int identifyFrames = 0;
    bool identifyRead = false;
};

std::vector<CorpusEntry> ReadCorpusManifest();

void PrintTo(const CorpusEntry &entry, std::ostream *os);
// A test name made of the file's path.
std::string CorpusTestName(const CorpusEntry &entry);

// Valid files no library on this machine reads, with the reason.
const std::map<QString, const char *> &UnreadableCorpusFiles();
// Files marked invalid that the libraries read whole and without complaint, with the reason.
const std::map<QString, const char *> &SoundCorpusFilesMarkedInvalid();
