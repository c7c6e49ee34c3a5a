// The resize manager's presets: one XML file per preset in a folder,
//   <AnyName Name="Web"><SizeSettings><BySize width="800" height="600" rule="0"/></SizeSettings></AnyName>
// or <ByPercent percent="50" filter="2"/>. Per-cent presets are kept in ascending order.
#include "imaging/resize/TQxResizeManager.h"

#include "util/FileSystem.h"
#include "util/NativePath.h"
#include "util/UnitUtility.h"

#include <QXmlStreamReader>

#include <dirent.h>

#include <variant>

namespace {

// The most ReadWholeFile is allowed to read for one preset file (1 MiB).
constexpr qsizetype kMaxPresetFileSize = 1024 * 1024;

// Returns bare names, in the directory's own unsorted order, of entries ending in ".xml" in any
// case. Entries are not checked to be files. A folder that cannot be opened gives an empty list.
QStringList presetFiles(const QString &folder)
{
    QStringList files;
    DIR *dir = ::opendir(ToNativePath(folder).constData());
    if (!dir)
        return files;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = FromNativePath(QByteArray(entry->d_name));
        if (name != u"." && name != u".." && name.toLower().endsWith(u".xml"))
            files << name;
    }
    ::closedir(dir);
    return files;
}

// A whole number attribute, or the default when absent. False when present but not a number.
bool wholeNumber(const QXmlStreamAttributes &attributes, QLatin1String name, qint64 defaultValue, qint64 &value)
{
    // An absent attribute is not an error: it takes the default.
    if (!attributes.hasAttribute(name)) {
        value = defaultValue;
        return true;
    }
    bool ok = false;
    // Empty, fractional ("50.5") or out-of-range text fails here.
    value = attributes.value(name).toLongLong(&ok);
    return ok;
}

// A detail left as std::monostate means the file gave no usable size settings.
struct ParsedPreset {
    QString name;
    TResizeRequest detail;
};

// Reads one preset file. Returns false with a message when the file cannot be parsed; a file
// without a "Name" on its document element gives a preset with no detail.
bool parsePreset(const QByteArray &content, ParsedPreset &preset, QString &error)
{
    QXmlStreamReader xml(content);
    if (!xml.readNextStartElement()) {
        error = xml.errorString();
        return false;
    }
    // No Name: the caller gets true but an empty detail, so the file is dropped without an error.
    if (!xml.attributes().hasAttribute(QLatin1String("Name")))
        return true;
    preset.name = xml.attributes().value(QLatin1String("Name")).toString();
    // Walks the document element's children. SizeSettings elements after the first one that
    // yielded a detail are skipped, but one without a recognised child leaves room for a later
    // SizeSettings.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"SizeSettings" || !std::holds_alternative<std::monostate>(preset.detail)) {
            xml.skipCurrentElement();
            continue;
        }
        // Inside SizeSettings the first ByPercent or BySize wins. Every child, the one read
        // included, is then skipped to its end so that nested elements are not taken for siblings.
        while (xml.readNextStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"ByPercent" && std::holds_alternative<std::monostate>(preset.detail)) {
                qint64 percent, filter;
                // A missing filter becomes rfBilinear and a missing percent becomes 100. Neither
                // value is range-checked here.
                if (!wholeNumber(a, QLatin1String("percent"), 100, percent) || !wholeNumber(a, QLatin1String("filter"), rfBilinear, filter)) {
                    error = QStringLiteral("An attribute of ByPercent is not a whole number");
                    return false;
                }
                preset.detail = TByPercentInfo{qint32(percent), qint32(filter)};
            } else if (xml.name() == u"BySize" && std::holds_alternative<std::monostate>(preset.detail)) {
                qint64 width, height, unit, resolution, rule, mode, filter, background;
                // Each missing attribute takes its own default. A missing resolution gives 300,
                // not the struct's -1.
                if (!wholeNumber(a, QLatin1String("width"), 1204, width) || !wholeNumber(a, QLatin1String("height"), 768, height) ||
                    !wholeNumber(a, QLatin1String("unit"), ruPixels, unit) || !wholeNumber(a, QLatin1String("resolution"), 300, resolution) ||
                    !wholeNumber(a, QLatin1String("rule"), rrFit, rule) || !wholeNumber(a, QLatin1String("mode"), rmAlways, mode) ||
                    !wholeNumber(a, QLatin1String("filter"), rfBilinear, filter) || !wholeNumber(a, QLatin1String("background"), 0, background)) {
                    error = QStringLiteral("An attribute of BySize is not a whole number");
                    return false;
                }
                TBySizeInfo size;
                size.Width = float(width);
                size.Height = float(height);
                size.Unit = quint8(unit);
                size.Resolution = qint32(resolution);
                size.Rule = quint8(rule);
                // Only the exact text "true" turns Switch on; "1" or "True" leaves it off.
                size.Switch = a.value(QLatin1String("switch")) == u"true";
                size.Mode = quint8(mode);
                size.Filter = qint32(filter);
                size.Background = quint32(background);
                preset.detail = size;
            }
            xml.skipCurrentElement();
        }
    }
    // A well-formedness error anywhere in the file fails it, even after a detail was read.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace

// The path is kept only when it exists or can be created; otherwise FPresetPath keeps its earlier
// value.
void TQxResizeManager::Init(const QString &PresetPath)
{
    if (DirectoryExists(PresetPath) || ForceFolders(PresetPath))
        FPresetPath = PresetPath;
}

bool TQxResizeManager::LoadResizePreset(QString *ErrorText)
{
    // No folder means nothing to read, which counts as success.
    if (FPresetPath.isEmpty())
        return true;
    const QString folder = AddTrailingSeparator(FPresetPath);
    for (const QString &name : presetFiles(folder)) {
        QByteArray content;
        if (!ReadWholeFile(folder + name, content, kMaxPresetFileSize))
            continue; // a folder named *.xml, or a file that vanished
        ParsedPreset parsed;
        QString error;
        // The first bad file stops the load and reports its name; presets appended before it stay.
        if (!parsePreset(content, parsed, error)) {
            if (ErrorText)
                *ErrorText = name + QStringLiteral(": ") + error;
            return false;
        }
        if (std::holds_alternative<std::monostate>(parsed.detail))
            continue;
        // Each record lives behind its own unique_ptr, so &owned->info stays valid while owned_
        // grows.
        auto owned = std::make_unique<OwnedPreset>();
        TResizePreset preset{parsed.name, &owned->info};
        owned->info.PInfo = parsed.detail;
        if (const auto *percent = std::get_if<TByPercentInfo>(&parsed.detail)) {
            // The new preset goes after all equal per cents, so ties keep file order: 25, 50, 50,
            // 100 plus a new 50 inserts at index 3.
            qsizetype at = 0;
            while (at < FPercentPresets.size() && FPercentPresets[at].Info->byPercent()->Percent <= percent->Percent)
                ++at;
            FPercentPresets.insert(at, preset);
        } else {
            // Size presets keep the order presetFiles returned.
            FSizePersets.append(preset);
        }
        owned_.push_back(std::move(owned));
    }
    return true;
}
