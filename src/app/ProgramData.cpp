#include "app/ProgramData.h"

#include "app/ProgramFile.h"
#include "util/UnitUtility.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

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

} // namespace

std::optional<TProgramInfo> LoadProgramData(const QString &programFolder, QString *error)
{
    const std::optional<QByteArray> bytes = ReadProgramFile(programFolder + QStringLiteral("data/const.dat"),
                                                             kMaxProgramDataSize, tr("Can't load program data."), error);
    if (!bytes)
        return std::nullopt;

    // The decoder drops a leading byte-order mark, which would otherwise spoil the first key.
    QString text = QStringDecoder(QStringConverter::Utf8)(*bytes);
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
