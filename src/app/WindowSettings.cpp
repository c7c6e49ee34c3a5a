/*
 * Maps the window's settings to and from sections and keys of an IniFile, and builds the settings
 * file's path. ReadWindowSettings starts from a default WindowSettings and overwrites each field
 * the file holds, and WriteWindowSettings writes every field back under the same section and key
 * names; the constants below are shared by both. Remembered folders are checked for existence only
 * on reading. StoredSkinName gives the form written under SkinName, which the applier later joins
 * back onto the program folder.
 */
#include "app/WindowSettings.h"

#include "util/FileSystem.h"
#include "util/IniFile.h"
#include "util/UnitUtility.h"

namespace {

// Section names are shared by reading and writing, so renaming one renames it for both, and files
// written under the old name then read as a first start.
const QString kFolder = QStringLiteral("Folder");
const QString kProfile = QStringLiteral("Profile");
const QString kSkin = QStringLiteral("Skin");
const QString kSort = QStringLiteral("Sort");
const QString kDestinationFormat = QStringLiteral("DestinationFormat");
const QString kOpenImageDir = QStringLiteral("OpenImageDir");
// The add-folder dialog's "Include sub-directory" box lives beside the folder picker's folder.
const QString kSelFolderDir = QStringLiteral("SelFolderDir");
const QString kDesFolderDir = QStringLiteral("DesFolderDir");
const QString kAlwaysShow = QStringLiteral("Always show when conversion completed");
const QString kFormatSettings = QStringLiteral("FormatSettings");
const QString kResizeSettings = QStringLiteral("ResizeSettings");
const QString kRenameSettings = QStringLiteral("RenameSettings");
// The key under each remembered-folder section (OpenImageDir, SelFolderDir, DesFolderDir) that
// holds the folder itself.
const QString kInitDir = QStringLiteral("InitDir");

// Entries 0 to 8 are read: the history holds eight, and a ninth may stand in a file written
// by a program that removed the oldest only after saving.
constexpr int kHistoryKeysRead = 9;

// The empty check comes first, so DirectoryExists is never asked about an empty path; either
// failure gives an empty string.
QString existingFolder(const IniFile &file, const QString &section)
{
    const QString folder = file.readString(section, kInitDir, QString());
    return !folder.isEmpty() && DirectoryExists(folder) ? folder : QString();
}

} // namespace

// Joins the special folder and appName by plain concatenation and appends /config;
// SettingsFileName builds on it, so the two always agree on the folder.
QString SettingsFolder(const QString &appName)
{
    return GetSpecialFolder(kCsidlAppData) + appName + QStringLiteral("/config");
}

QString SettingsFileName(const QString &appName)
{
    return SettingsFolder(appName) + QStringLiteral("/config.ini");
}

WindowSettings ReadWindowSettings(const IniFile &file)
{
    WindowSettings s;
    // Reading from the highest index down and prepending rebuilds the list with entry 0 first, and
    // removeAll keeps one copy of a repeated folder at its lowest index. Example: Folder0=A,
    // Folder1=B, Folder2=A gives [A] at n=2, [B, A] at n=1, then at n=0 A is taken out and put in
    // front, giving [A, B]. Empty or missing entries are skipped, so gaps close up.
    for (int n = kHistoryKeysRead - 1; n >= 0; --n) {
        const QString folder = file.readString(kFolder, kFolder + QString::number(n), QString());
        if (folder.isEmpty())
            continue;
        s.history.removeAll(folder);
        s.history.prepend(folder);
    }
    s.profileIdx = file.readInteger(kProfile, QStringLiteral("DefIndex"), s.profileIdx);
    s.skinSetting = file.readString(kSkin, QStringLiteral("SkinName"), s.skinSetting);
    s.sortMode = file.readInteger(kSort, QStringLiteral("SortMode"), s.sortMode);
    s.sortType = file.readInteger(kSort, QStringLiteral("SortType"), s.sortType);
    s.format = file.readInteger(kDestinationFormat, QStringLiteral("DesFormatIndex"), s.format);
    // existingFolder does not take the field's value as a default; it gives empty for a missing
    // key, which matches the initial value because these three fields start empty.
    s.openImageDir = existingFolder(file, kOpenImageDir);
    s.selFolderDir = existingFolder(file, kSelFolderDir);
    s.recursive = file.readBool(kSelFolderDir, QStringLiteral("Recursive"), s.recursive);
    s.desFolderDir = existingFolder(file, kDesFolderDir);
    s.alwaysShow = file.readBool(kAlwaysShow, QStringLiteral("value"), s.alwaysShow);

    s.jpgQuality = file.readInteger(kFormatSettings, QStringLiteral("JpgQuality"), s.jpgQuality);
    s.pngInterlaced = file.readBool(kFormatSettings, QStringLiteral("PngInterlaced"), s.pngInterlaced);
    s.pdfInOneDoc = file.readBool(kFormatSettings, QStringLiteral("PdfInOneDoc"), s.pdfInOneDoc);
    s.pdfPageSizeIdx = file.readInteger(kFormatSettings, QStringLiteral("PdfPageSizeIdx"), s.pdfPageSizeIdx);
    s.tgaCompressionIdx = file.readInteger(kFormatSettings, QStringLiteral("TgaCompressionIdx"), s.tgaCompressionIdx);
    s.tifCompressionIdx = file.readInteger(kFormatSettings, QStringLiteral("TifCompressionIdx"), s.tifCompressionIdx);
    // Only 1 ticks these two boxes.
    s.gifInterlaced = file.readInteger(kFormatSettings, QStringLiteral("GifInterlaced"), 0) == 1;
    s.gifAnimated = file.readInteger(kFormatSettings, QStringLiteral("GifAnimated"), 0) == 1;
    // The key is spelled GIfFrame here and in WriteWindowSettings; both must keep the same
    // spelling for the frame text to come back.
    s.gifFrame = file.readString(kFormatSettings, QStringLiteral("GIfFrame"), s.gifFrame);

    s.originalSize = file.readBool(kResizeSettings, QStringLiteral("OriginalSize"), s.originalSize);
    s.preserveRatio = file.readBool(kResizeSettings, QStringLiteral("PreserveRatio"), s.preserveRatio);
    s.notResize = file.readBool(kResizeSettings, QStringLiteral("NotResize"), s.notResize);
    s.filter = file.readInteger(kResizeSettings, QStringLiteral("Filter"), s.filter);
    // Width and height stay text, so a non-numeric value passes through unchanged and is only
    // checked when setNumberText puts it into a size box.
    s.width = file.readString(kResizeSettings, QStringLiteral("Width"), s.width);
    s.height = file.readString(kResizeSettings, QStringLiteral("Height"), s.height);

    s.preNameIdx = file.readInteger(kRenameSettings, QStringLiteral("PreNameIdx"), s.preNameIdx);
    s.sufNameIdx = file.readInteger(kRenameSettings, QStringLiteral("SufNameIdx"), s.sufNameIdx);
    return s;
}

bool WriteWindowSettings(IniFile &file, const WindowSettings &s)
{
    // Each lambda calls the file before combining with ok, so a failed write never short-circuits
    // the writes after it; the result is true only when every write succeeded.
    bool ok = true;
    const auto text = [&](const QString &section, const QString &key, const QString &value) {
        ok = file.writeString(section, key, value) && ok;
    };
    const auto number = [&](const QString &section, const QString &key, qint32 value) {
        ok = file.writeInteger(section, key, value) && ok;
    };
    const auto flag = [&](const QString &section, const QString &key, bool value) {
        ok = file.writeBool(section, key, value) && ok;
    };
    // History goes out as Folder0 upward, newest first, the order ReadWindowSettings rebuilds.
    for (int n = 0; n < s.history.size(); ++n)
        text(kFolder, kFolder + QString::number(n), s.history.at(n));
    number(kProfile, QStringLiteral("DefIndex"), s.profileIdx);
    text(kSkin, QStringLiteral("SkinName"), s.skinSetting);
    number(kSort, QStringLiteral("SortMode"), s.sortMode);
    number(kSort, QStringLiteral("SortType"), s.sortType);
    number(kDestinationFormat, QStringLiteral("DesFormatIndex"), s.format);
    // Folders are written as held, even empty ones; existence is checked only when reading.
    text(kOpenImageDir, kInitDir, s.openImageDir);
    text(kSelFolderDir, kInitDir, s.selFolderDir);
    flag(kSelFolderDir, QStringLiteral("Recursive"), s.recursive);
    text(kDesFolderDir, kInitDir, s.desFolderDir);
    flag(kAlwaysShow, QStringLiteral("value"), s.alwaysShow);

    number(kFormatSettings, QStringLiteral("JpgQuality"), s.jpgQuality);
    flag(kFormatSettings, QStringLiteral("PngInterlaced"), s.pngInterlaced);
    flag(kFormatSettings, QStringLiteral("PdfInOneDoc"), s.pdfInOneDoc);
    number(kFormatSettings, QStringLiteral("PdfPageSizeIdx"), s.pdfPageSizeIdx);
    number(kFormatSettings, QStringLiteral("TgaCompressionIdx"), s.tgaCompressionIdx);
    number(kFormatSettings, QStringLiteral("TifCompressionIdx"), s.tifCompressionIdx);
    flag(kFormatSettings, QStringLiteral("GifInterlaced"), s.gifInterlaced);
    flag(kFormatSettings, QStringLiteral("GifAnimated"), s.gifAnimated);
    text(kFormatSettings, QStringLiteral("GIfFrame"), s.gifFrame);

    flag(kResizeSettings, QStringLiteral("OriginalSize"), s.originalSize);
    flag(kResizeSettings, QStringLiteral("PreserveRatio"), s.preserveRatio);
    flag(kResizeSettings, QStringLiteral("NotResize"), s.notResize);
    number(kResizeSettings, QStringLiteral("Filter"), s.filter);
    text(kResizeSettings, QStringLiteral("Width"), s.width);
    text(kResizeSettings, QStringLiteral("Height"), s.height);

    number(kRenameSettings, QStringLiteral("PreNameIdx"), s.preNameIdx);
    number(kRenameSettings, QStringLiteral("SufNameIdx"), s.sufNameIdx);
    return ok;
}

// Example: programFolder /opt/vr and skinName /opt/vr/skin/Laconic.skn match, start begins at 7,
// the loop steps over the '/', and skin/Laconic.skn is returned.
QString StoredSkinName(const QString &skinName, const QString &programFolder)
{
    // An empty programFolder would prefix every path, so it counts as no match and the name is
    // returned whole; startsWith compares case-sensitively here.
    if (programFolder.isEmpty() || !skinName.startsWith(programFolder))
        return skinName;
    qsizetype start = programFolder.size();
    // Any number of either separator is skipped, so a program folder given with or without a
    // trailing separator gives the same result.
    while (start < skinName.size() && (skinName.at(start) == u'/' || skinName.at(start) == u'\\'))
        ++start;
    return skinName.mid(start);
}
