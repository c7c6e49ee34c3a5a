/*
 * Maps file-name bytes to QString and back, by hand rather than through Qt's UTF-8 codec, so that
 * bytes which are not valid UTF-8 survive the round trip. FromNativePath() decodes each valid
 * UTF-8 sequence, checked strictly by validSequenceLength(), and turns each other byte into the
 * code unit kEscapeBase plus that byte. ToNativePath() reverses both.
 */
#include "util/NativePath.h"

namespace {

// Bytes below 0x80 always form a valid sequence, so only 0x80..0xFF are ever escaped. That
// confines escapes to U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;

// Encodes by range: one byte below 0x80, two below 0x800, three below 0x10000, four above. For
// example, U+00E9 gives 0xC3 0xA9.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid. Overlong forms,
// encoded surrogates and code points above U+10FFFF are invalid, so a valid sequence never decodes
// to an escape code unit and the mapping stays one to one.
int validSequenceLength(const unsigned char *s, qsizetype i, qsizetype n)
{
    const unsigned char b = s[i];
    if (b < 0x80)
        return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    // Narrowing the second byte's range rejects overlong forms after E0 and F0, surrogates after
    // ED (U+D800..U+DFFF), and values above U+10FFFF after F4. C0, C1, F5..FF and stray
    // continuation bytes as leads give 0.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end is invalid. The caller then escapes its lead byte alone and
    // re-examines the following bytes one by one.
    if (i + len > n)
        return 0;
    if (s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace

QByteArray ToNativePath(const QString &path)
{
    QByteArray out;
    // Three bytes per UTF-16 unit is the most needed: a BMP character takes three, and a surrogate
    // pair takes four for two units.
    out.reserve(path.size() * 3);
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = path.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, path.at(i + 1).unicode()));
            ++i;
        } else if (u >= kEscapeFirst && u <= kEscapeLast) {
            out.append(char(u - kEscapeBase));
        } else if (QChar::isSurrogate(u)) {
            // Any other lone surrogate cannot come from FromNativePath(). It is written as U+FFFD
            // (0xEF 0xBF 0xBD), so such a string does not round-trip.
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

QString FromNativePath(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const int len = validSequenceLength(s, i, n);
        if (len == 0) {
            // For example, byte 0xFF becomes U+DCFF.
            out.append(QChar(char16_t(kEscapeBase + s[i])));
            ++i;
            continue;
        }
        char32_t cp;
        switch (len) {
        case 1: cp = s[i]; break;
        case 2: cp = ((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F); break;
        case 3: cp = ((s[i] & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); break;
        default:
            cp = ((s[i] & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
        }
        // Code points above the BMP need two UTF-16 units, so they are stored as a surrogate pair.
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}
