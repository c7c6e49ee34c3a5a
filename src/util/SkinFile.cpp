#include "util/SkinFile.h"

#include "util/FileSystem.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace {

// Real skins are a few kilobytes; the caps only keep a wrong or hostile file from costing memory.
constexpr qsizetype kMaxSkinFileSize = 1024 * 1024;
constexpr qsizetype kMaxSkinTextSize = 4 * 1024 * 1024;
constexpr qsizetype kLengthHeaderSize = 4;

// Inflates the qCompress form. qUncompress is not used: it trusts neither its length header nor a
// limit and keeps doubling its buffer for as long as the stream yields, so a small file could make
// it allocate gigabytes. Here the text must fit the declared length, which is capped first.
std::optional<QByteArray> uncompressSkin(const QByteArray &file)
{
    if (file.size() <= kLengthHeaderSize)
        return std::nullopt;
    const quint32 declared = qFromBigEndian<quint32>(file.constData());
    if (declared == 0 || declared > quint32(kMaxSkinTextSize))
        return std::nullopt;

    QByteArray text(qsizetype(declared), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + kLengthHeaderSize));
    stream.avail_in = uInt(file.size() - kLengthHeaderSize);
    stream.next_out = reinterpret_cast<Bytef *>(text.data());
    stream.avail_out = uInt(text.size());
    // With all input and the whole output buffer given, one call either ends the stream or shows
    // that it is corrupt, truncated or longer than declared.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == declared;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return text;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // The decoder drops a leading byte-order mark, which some editors write.
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError() || text.contains(QChar(u'\0')))
        return std::nullopt;
    return text;
}

bool isColour(const QString &value)
{
    return value.size() == 7 && value.at(0) == u'#'
           && std::all_of(value.begin() + 1, value.end(), [](QChar c) {
                  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
              });
}

std::optional<QString> roleNamed(const QString &name)
{
    for (const QString &role : SkinPaletteRoles())
        if (role.compare(name, Qt::CaseInsensitive) == 0)
            return role;
    return std::nullopt;
}

void setPaletteColour(SkinDefinition &skin, const QString &role, const QString &colour)
{
    const auto known = std::find_if(skin.palette.begin(), skin.palette.end(),
                                    [&](const auto &entry) { return entry.first == role; });
    if (known != skin.palette.end())
        known->second = colour;
    else
        skin.palette.emplace_back(role, colour);
}

std::optional<SkinDefinition> parseSkin(const QString &text)
{
    enum class Section { Other, Skin, Palette };
    SkinDefinition skin;
    Section section = Section::Other;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.compare(QLatin1String("StyleSheet"), Qt::CaseInsensitive) == 0) {
                skin.styleSheet = lines.mid(i + 1).join(u'\n').trimmed();
                break;
            }
            if (name.compare(QLatin1String("Skin"), Qt::CaseInsensitive) == 0)
                section = Section::Skin;
            else if (name.compare(QLatin1String("Palette"), Qt::CaseInsensitive) == 0)
                section = Section::Palette;
            else
                section = Section::Other;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (section == Section::Skin && key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            skin.name = value;
        } else if (section == Section::Palette && isColour(value)) {
            if (const std::optional<QString> role = roleNamed(key))
                setPaletteColour(skin, *role, value.toLower());
        }
    }
    if (skin.palette.empty() && skin.styleSheet.isEmpty())
        return std::nullopt;
    return skin;
}

} // namespace

const std::vector<QString> &SkinPaletteRoles()
{
    static const std::vector<QString> roles = {
        QStringLiteral("Window"),          QStringLiteral("WindowText"),    QStringLiteral("Base"),
        QStringLiteral("AlternateBase"),   QStringLiteral("Text"),          QStringLiteral("PlaceholderText"),
        QStringLiteral("Button"),          QStringLiteral("ButtonText"),    QStringLiteral("BrightText"),
        QStringLiteral("Highlight"),       QStringLiteral("HighlightedText"), QStringLiteral("ToolTipBase"),
        QStringLiteral("ToolTipText"),     QStringLiteral("Link"),          QStringLiteral("LinkVisited"),
        QStringLiteral("Light"),           QStringLiteral("Midlight"),      QStringLiteral("Mid"),
        QStringLiteral("Dark"),            QStringLiteral("Shadow"),
    };
    return roles;
}

std::optional<SkinDefinition> ReadSkinFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool compressed = extension == QLatin1String("skn");
    if (!compressed && extension != QLatin1String("ini"))
        return std::nullopt;
    // Only a regular file: opening a FIFO or a device to read it could block or never end.
    if (!RegularFileExists(path))
        return std::nullopt;
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, kMaxSkinFileSize))
        return std::nullopt;
    if (compressed) {
        std::optional<QByteArray> text = uncompressSkin(bytes);
        if (!text)
            return std::nullopt;
        bytes = std::move(*text);
    }
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        return std::nullopt;
    return parseSkin(*text);
}
