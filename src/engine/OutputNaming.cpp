#include "engine/OutputNaming.h"

#include "imaging/io/OutputPreparation.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

namespace {

const QString kSkip = QStringLiteral("skip");

// A file name may hold at most 255 bytes; keep room for the extension and a "_NNN" a clash may add.
constexpr int kNameRoom = 255 - 20;

QString joined(const QString &name, const QString &part)
{
    if (part.isEmpty())
        return name;
    return name.isEmpty() ? part : name + u'_' + part;
}

// The first `bytes` UTF-8 bytes of text, never splitting a character.
QString cutToBytes(const QString &text, int bytes)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    qsizetype keep = qMax(0, bytes);
    while (keep > 0 && (static_cast<unsigned char>(utf8.at(keep)) & 0xC0) == 0x80)
        --keep;
    return QString::fromUtf8(utf8.left(keep));
}

struct SuffixSpec {
    const char *format;      // QDateTime pattern, or nullptr for the counter
    const char *placeholder; // what the preview shows
};

// Indexes 1 to 9 of the suffix list; 0 is "None", or "Counter" with the text prefix.
constexpr SuffixSpec kSuffixes[] = {
    {nullptr, "001"},           {"yyyy.MM.dd", "YYYY.MM.DD"}, {"yyyy", "YYYY"},
    {"MM", "MM"},               {"dd", "DD"},                 {"HH.mm.ss", "HH.MM.SS"},
    {"HH", "HH"},               {"mm", "MM"},                 {"ss", "SS"},
};

const SuffixSpec *suffixSpec(qint32 sufNameIdx, qint32 preNameIdx)
{
    if (sufNameIdx == 0)
        return preNameIdx == kPrefixText ? &kSuffixes[0] : nullptr;
    if (sufNameIdx < 1 || sufNameIdx > 9)
        return nullptr;
    return &kSuffixes[sufNameIdx - 1];
}

ConflictChoice ask(UserPrompts &prompts, const QString &tip, const QString &fileName, ConflictChoice &remembered)
{
    if (!remembered.applyToAll)
        remembered = prompts.askNameConflict(tip, fileName, true);
    return remembered;
}

} // namespace

QString SuffixPart(qint32 sufNameIdx, qint32 preNameIdx, int counter, const QDateTime &now)
{
    const SuffixSpec *spec = suffixSpec(sufNameIdx, preNameIdx);
    if (!spec)
        return QString();
    if (!spec->format)
        return QStringLiteral("%1").arg(counter, 3, 10, QChar(u'0'));
    return now.toString(QLatin1String(spec->format));
}

QString ResolveNameConflict(bool ListClash, TConflictAnswer Answer, const QString &Folder, const QString &Ext,
                            const QStringList &Names, QString &Name, UserPrompts &Prompts, const QString &Caption)
{
    const QString folder = AddTrailingSeparator(Folder);
    switch (Answer) {
    case caOverwrite: {
        const QString path = folder + Name + Ext;
        if (ListClash || CanOverwriteFile(path))
            return path;
        const QString question = QStringLiteral("Can't overwrite file \"") + path +
                                 QStringLiteral("\"\r\nClick yes to rename this file, or no to skip this file");
        if (Prompts.showMessage(question, Caption, MessageIcon::Error, MessageButton::Yes | MessageButton::No) ==
            MessageButton::Yes)
            return folder + GetUniqueFileName(folder, Ext, Name, 1, Names) + Ext;
        return kSkip;
    }
    case caRename:
        Name = GetUniqueFileName(folder, Ext, Name, 1, Names);
        return folder + Name + Ext;
    case caSkip:
        return kSkip;
    case caCancel:
        break;
    }
    return QString();
}

bool RefuseNameWithSeparator(const QString &name, UserPrompts &Prompts, const QString &Caption)
{
    if (!name.contains(u'/'))
        return false;
    Prompts.showMessage(QStringLiteral("File name can't contain \"/\"."), Caption, MessageIcon::Information,
                        MessageButton::Yes);
    return true;
}

QStringList BuildOutputNames(const QStringList &SrcFiles, const TConvertInfo &Info, UserPrompts &Prompts,
                             const QString &Caption, const LocalClock &Clock)
{
    QStringList names;
    const QString ext = u'.' + GetFormatExt(Info.Format).toLower();
    const QString folder = AddTrailingSeparator(Info.DesFolder);
    ConflictChoice choice; // reused without asking once "Apply to all" was ticked
    QString name;
    for (int i = 0; i < SrcFiles.size(); ++i) {
        if (Info.PreNameIdx == kPrefixOriginalName)
            name = ExtractFileTitle(SrcFiles[i]);
        else if (Info.PreNameIdx == kPrefixText)
            name = Info.EdtName;
        name = joined(name, SuffixPart(Info.sufNameIdx, Info.PreNameIdx, i + 1, Clock()));
        if (name.isEmpty()) {
            Prompts.showMessage(QStringLiteral("File name can't be empty."), Caption, MessageIcon::Information,
                                MessageButton::Yes);
            return names;
        }
        if (RefuseNameWithSeparator(name, Prompts, Caption))
            return names;
        name = cutToBytes(name, kNameRoom - int(ext.toUtf8().size()));

        QString out = folder + name + ext;
        if (IsStringInList(out, names)) {
            choice = ask(Prompts, QStringLiteral("File already exists in conversion list"), out, choice);
            if (choice.answer == caCancel)
                return {};
            out = ResolveNameConflict(true, choice.answer, folder, ext, names, name, Prompts, Caption);
        }
        if (out != kSkip && PathEntryExists(out)) {
            choice = ask(Prompts, QStringLiteral("The file already exists"), out, choice);
            if (choice.answer == caCancel)
                return {};
            out = ResolveNameConflict(false, choice.answer, folder, ext, names, name, Prompts, Caption);
        }
        names.append(out);
    }
    return names;
}

QString RenamePreview(qint32 PreNameIdx, const QString &Text, qint32 sufNameIdx, quint8 Format)
{
    QString preview = PreNameIdx == kPrefixOriginalName ? QStringLiteral("{Original Name}")
                      : PreNameIdx == kPrefixText       ? Text
                                                        : QString();
    if (const SuffixSpec *spec = suffixSpec(sufNameIdx, PreNameIdx))
        preview = joined(preview, QLatin1String(spec->placeholder));
    if (!preview.isEmpty() && Format <= ifPsd)
        preview += u'.' + GetFormatExt(Format);
    if (preview.toUtf8().size() >= 48)
        preview = cutToBytes(preview, 44) + QStringLiteral("...");
    return preview;
}
