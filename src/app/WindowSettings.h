#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// What the main window keeps between runs in "config.ini", as it stands in the file. Every field
// starts at the value of a first start. Folders that no longer exist read as empty, which leaves
// the window's own default in place.
struct WindowSettings {
    QStringList history;                     // destination folders, newest first
    qint32 profileIdx = 0;
    QString skinSetting = QStringLiteral("skin/Laconic.skn"); // relative to the program folder
    qint32 sortMode = 0;
    qint32 sortType = 0;
    qint32 format = 0;
    QString openImageDir;
    QString selFolderDir;
    bool recursive = false;
    QString desFolderDir;
    bool alwaysShow = true;
    qint32 jpgQuality = 80;
    bool pngInterlaced = false;
    bool pdfInOneDoc = false;
    qint32 pdfPageSizeIdx = 0;
    qint32 tgaCompressionIdx = 1;
    qint32 tifCompressionIdx = 1;
    bool gifInterlaced = false;
    bool gifAnimated = false;
    QString gifFrame = QStringLiteral("100");
    bool originalSize = true;
    bool preserveRatio = true;
    bool notResize = true;
    qint32 filter = 1;
    QString width = QStringLiteral("1024");
    QString height = QStringLiteral("768");
    qint32 preNameIdx = 0;
    qint32 sufNameIdx = 0;

    bool operator==(const WindowSettings &) const = default;
};

// The most destination folders the window remembers.
inline constexpr int kHistoryLength = 8;

// "config.ini" in the folder "<configuration folder>/<appName>/config/".
QString SettingsFolder(const QString &appName);
QString SettingsFileName(const QString &appName);

// Reads every key; a missing file, section or key, or a number that does not read, gives the
// first-start value. Folder entries 0 to 8 come back in their stored order, each once.
WindowSettings ReadWindowSettings(const IniFile &file);
// Writes every key in the file's order of sections; keys the program does not know stay as they were.
[[nodiscard]] bool WriteWindowSettings(IniFile &file, const WindowSettings &settings);

// The skin as stored: its path with the program folder taken off the front and the separators
// that follow it dropped, so that the program finds it from wherever it is installed. A skin
// outside the program folder is stored as its full path.
QString StoredSkinName(const QString &skinName, const QString &programFolder);
