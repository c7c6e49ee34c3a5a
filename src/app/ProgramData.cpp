#include "app/ProgramData.h"

#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>

namespace {

// The file holds a dozen short lines; anything near this size is not it.
constexpr qsizetype kMaxProgramDataSize = 64 * 1024;

struct KeyedField {
    const char *key;
    QString TProgramInfo::*field;
};

// FeedbackURL, DownloadFAQUR and FAQUR have no key: the file never fills them.
constexpr KeyedField kKeyedFields[] = {
    {"AppName", &TProgramInfo::AppName},
    {"AppVerName", &TProgramInfo::AppVerName},
    {"VersionInfo", &TProgramInfo::VersionInfo},
    {"VersionBuild", &TProgramInfo::VersionBuild},
    {"AppCopyright", &TProgramInfo::AppCopyright},
    {"AppPublisher", &TProgramInfo::AppPublisher},
    {"AppHelpURL", &TProgramInfo::AppHelpURL},
    {"AppPublisherURL", &TProgramInfo::AppPublisherURL},
    {"AppSupportURL", &TProgramInfo::AppSupportURL},
    {"AppUpdatesURL", &TProgramInfo::AppUpdatesURL},
    {"SupportMail", &TProgramInfo::SupportMail},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("ProgramData", text);
}

// Line feed, then carriage return: the order the message has always had.
QString failure(const QString &detail)
{
    return tr("Can't load program data.") + QStringLiteral("\n\r") + detail;
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

std::optional<TProgramInfo> LoadProgramData(const QString &programFolder, QString *error)
{
    const QString path = programFolder + QStringLiteral("data/const.dat");
    if (!PathEntryExists(path)) {
        setError(error, failure(tr("Check file \"%1\" exists.").arg(path)));
        return std::nullopt;
    }
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, kMaxProgramDataSize)) {
        setError(error, failure(tr("Can't read file \"%1\": %2").arg(path, SystemErrorText(errno))));
        return std::nullopt;
    }

    // The decoder drops a leading byte-order mark, which would otherwise spoil the first key.
    QString text = QStringDecoder(QStringConverter::Utf8)(bytes);
    // Lines end in LF, CR LF or a lone CR, as text files from any system do.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    TProgramInfo info;
    for (const QString &line : text.split(u'\n')) {
        const QString key = ExtractKeyName(line);
        for (const KeyedField &known : kKeyedFields)
            if (key == QLatin1String(known.key))
                info.*known.field = ExtractKeyValue(line);
    }
    return info;
}
