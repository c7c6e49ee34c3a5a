// libFuzzer target: the readers of text files users and other programs hand us: the INI file
// and the resize presets.
#include "imaging/resize/TQxResizeManager.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString ini = dir.path() + QStringLiteral("/config.ini");
    const QString presets = dir.path() + QStringLiteral("/presets/");
    QDir().mkpath(presets);
    for (const QString &path : {ini, presets + QStringLiteral("p.xml")}) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    IniFile settings(ini);
    (void)settings.readInteger(QStringLiteral("FormatSettings"), QStringLiteral("JpgQuality"), 80);
    (void)settings.writeString(QStringLiteral("Folder"), QStringLiteral("Folder0"), QStringLiteral("/tmp"));
    (void)settings.save();
    TQxResizeManager manager;
    manager.Init(presets);
    (void)manager.LoadResizePreset();
    return 0;
}
