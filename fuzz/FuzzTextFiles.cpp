// libFuzzer target: the readers of text files users and other programs hand us: the INI file,
// the resize presets, the program data and image filter files, and skins in both forms.
#include "app/ImageFilter.h"
#include "app/ProgramData.h"
#include "imaging/resize/TQxResizeManager.h"
#include "util/IniFile.h"
#include "util/SkinFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString ini = dir.path() + QStringLiteral("/config.ini");
    const QString presets = dir.path() + QStringLiteral("/presets/");
    const QString program = dir.path() + QStringLiteral("/program/");
    QDir().mkpath(presets);
    QDir().mkpath(program + QStringLiteral("data"));
    for (const QString &path : {ini, presets + QStringLiteral("p.xml"), program + QStringLiteral("data/const.dat"),
                                program + QStringLiteral("data/filter.xml"), dir.path() + QStringLiteral("/skin.ini"),
                                dir.path() + QStringLiteral("/raw.skn")})
        writeFile(path, bytes);
    // The input compressed as well, so that the skin parser is reached through the ".skn" path
    // too, not only through its rejection of streams that are not zlib.
    writeFile(dir.path() + QStringLiteral("/packed.skn"), qCompress(bytes));

    IniFile settings(ini);
    (void)settings.readInteger(QStringLiteral("FormatSettings"), QStringLiteral("JpgQuality"), 80);
    (void)settings.writeString(QStringLiteral("Folder"), QStringLiteral("Folder0"), QStringLiteral("/tmp"));
    (void)settings.save();
    TQxResizeManager manager;
    manager.Init(presets);
    (void)manager.LoadResizePreset();

    QString error;
    (void)LoadProgramData(program, &error);
    if (const std::optional<QString> filter = LoadImageFilter(program, &error))
        (void)ImageFilterNameFilters(*filter);
    for (const char *skin : {"/skin.ini", "/raw.skn", "/packed.skn"})
        (void)ReadSkinFile(dir.path() + QLatin1String(skin));
    return 0;
}
