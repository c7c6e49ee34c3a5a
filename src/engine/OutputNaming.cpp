/*
 * Builds the output names of a job and settles their clashes. A base name comes from the prefix
 * and suffix choices and is cut to fit the byte limit, then it is checked against names the job
 * already handed out, files on disk and sources still unread. BuildOutputNames drives one
 * OutputNameSettler over the sources and adds each settled path to a TakenNames, so later sources
 * see it. ResolveNameConflict turns a dialog answer into a path, "skip" or the empty text, and
 * RenamePreview reuses the suffix table for the rename panel.
 */
#include "engine/OutputNaming.h"

#include "imaging/io/OutputPreparation.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QCoreApplication>

namespace {

// Returned in place of a path for an output the user chose to skip; callers compare against it, so
// it must stay one fixed text.
const QString kSkip = QStringLiteral("skip");

// A file name may hold at most 255 bytes; keep room for the extension and a "_NNN" a clash may add.
constexpr int kNameRoom = 255 - 20;

QString joined(const QString &name, const QString &part)
{
    // An empty part leaves the name alone; an empty name takes the part without "_", so "photo"
    // and "001" give "photo_001" but "" and "001" give "001".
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
    // A negative budget keeps nothing; keep is always below utf8.size() here, so utf8.at(keep) is
    // in range.
    qsizetype keep = qMax(0, bytes);
    // Steps back over continuation bytes (10xxxxxx) so the cut falls just before a character's
    // lead byte: "aé" is 61 C3 A9, and a budget of 2 finds A9 at index 2 and keeps only "a".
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
    // Suffix 0 adds the counter only with the text prefix, so typed names stay apart; 1 to 9 map
    // onto entries 0 to 8, so 1 is also the counter; any other index adds nothing.
    if (sufNameIdx == 0)
        return preNameIdx == kPrefixText ? &kSuffixes[0] : nullptr;
    if (sufNameIdx < 1 || sufNameIdx > 9)
        return nullptr;
    return &kSuffixes[sufNameIdx - 1];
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

OutputPath SplitOutputPath(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the folder is empty and the title starts at 0; the
    // ext is whatever follows the title, so folder + title + ext gives back the path.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString title = ExtractFileTitle(path);
    return {path.left(slash + 1), title, path.mid(slash + 1 + title.size())};
}

QString FitFileName(const QString &name, const QString &ext)
{
    // The extension's UTF-8 bytes come out of the room as well, so a longer extension leaves a
    // shorter name.
    return cutToBytes(name, kNameRoom - int(ext.toUtf8().size()));
}

QString ResolveNameConflict(bool ListClash, TConflictAnswer Answer, const QString &Folder, const QString &Ext,
                            const QStringList &Names, QString &Name, UserPrompts &Prompts, const QString &Caption)
{
    const QString folder = AddTrailingSeparator(Folder);
    switch (Answer) {
    case caOverwrite: {
        const QString path = folder + Name + Ext;
        // A clash with the job's own list is overwritten without looking at the disk.
        if (ListClash || CanOverwriteFile(path))
            return path;
        const QString question = QStringLiteral("Can't overwrite file \"") + path +
                                 QStringLiteral("\"\r\nClick yes to rename this file, or no to skip this file");
        if (Prompts.showMessage(MessageId::CannotOverwriteFile, question, Caption, MessageIcon::Error,
                                MessageButton::Yes | MessageButton::No) ==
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
        // Cancel, and any answer not handled above, give the empty text, which callers take as the
        // job being cancelled.
        break;
    }
    return QString();
}

OutputNameSettler::OutputNameSettler(const QStringList &sources, UserPrompts &prompts, const QString &caption)
    : prompts_(prompts), caption_(caption)
{
    // A later index replaces an earlier one, so the map keeps each file's last position among the
    // sources; sources with no identity are left out.
    for (int i = 0; i < sources.size(); ++i)
        if (const std::optional<FileIdentity> id = IdentityOf(sources[i]))
            lastSourceIndex_[*id] = i;
}

ConflictChoice OutputNameSettler::ask(NameConflict kind, const QString &tip, const QString &fileName)
{
    // Once "Apply to all" was ticked, one remembered answer serves both kinds of clash, the job
    // list and the disk.
    if (!remembered_.applyToAll)
        remembered_ = prompts_.askNameConflict(kind, tip, fileName, true);
    return remembered_;
}

bool OutputNameSettler::isUnreadSource(const QString &path, int sourceIndex) const
{
    const std::optional<FileIdentity> id = IdentityOf(path);
    if (!id)
        return false;
    const auto found = lastSourceIndex_.find(*id);
    // True only for a path that is the same file as a source placed after sourceIndex.
    return found != lastSourceIndex_.end() && found->second > sourceIndex;
}

TakenNames::TakenNames(const QStringList &names) : list_(names), set_(names.begin(), names.end()) {}

void TakenNames::add(const QString &path)
{
    list_.append(path);
    set_.insert(path);
}

QString OutputNameSettler::settle(const QString &Folder, QString &Name, const QString &Ext, const TakenNames &taken,
                                  int sourceIndex)
{
    const QString folder = AddTrailingSeparator(Folder);
    QString out = folder + Name + Ext;
    // The list clash is settled first; its result is then checked on disk, and the final path is
    // checked against unread sources.
    if (taken.contains(out)) {
        const ConflictChoice choice =
            ask(NameConflict::InJobList, QCoreApplication::translate("ConversionMessages",
                                             "File already exists in conversion list"), out);
        if (choice.answer == caCancel)
            return QString();
        out = ResolveNameConflict(true, choice.answer, folder, Ext, taken.list(), Name, prompts_, caption_);
    }
    if (out != kSkip && PathEntryExists(out)) {
        const ConflictChoice choice = ask(NameConflict::FileExists, QCoreApplication::translate("ConversionMessages",
                                                                        "The file already exists"), out);
        if (choice.answer == caCancel)
            return QString();
        out = ResolveNameConflict(false, choice.answer, folder, Ext, taken.list(), Name, prompts_, caption_);
    }
    // This runs on the path left by both dialogs, so even an Overwrite answer becomes a numbered
    // name when it would destroy a source not yet read.
    if (out != kSkip && !out.isEmpty() && isUnreadSource(out, sourceIndex)) {
        Name = GetUniqueFileName(folder, Ext, Name, 1, taken.list());
        out = folder + Name + Ext;
    }
    return out;
}

bool RefuseNameWithSeparator(const QString &name, UserPrompts &Prompts, const QString &Caption)
{
    // Only "/" is refused; no other character is checked.
    if (!name.contains(u'/'))
        return false;
    Prompts.showMessage(MessageId::NameWithSeparator, QCoreApplication::translate("ConversionMessages",
                                                          "File name can't contain \"/\"."), Caption,
                        MessageIcon::Information, MessageButton::Yes);
    return true;
}

QStringList BuildOutputNames(const QStringList &SrcFiles, const TConvertInfo &Info, UserPrompts &Prompts,
                             const QString &Caption, const LocalClock &Clock)
{
    TakenNames names;
    const QString ext = u'.' + GetFormatExt(Info.Format).toLower();
    const QString folder = AddTrailingSeparator(Info.DesFolder);
    OutputNameSettler settler(SrcFiles, Prompts, Caption);
    QString name;
    for (int i = 0; i < SrcFiles.size(); ++i) {
        if (Info.PreNameIdx == kPrefixOriginalName)
            name = ExtractFileTitle(SrcFiles[i]);
        else if (Info.PreNameIdx == kPrefixText)
            name = Info.EdtName;
        // The clock is read anew for each source, so date and time suffixes can differ within one
        // job.
        name = joined(name, SuffixPart(Info.sufNameIdx, Info.PreNameIdx, i + 1, Clock()));
        if (name.isEmpty()) {
            Prompts.showMessage(MessageId::OutputNameEmpty, QCoreApplication::translate("ConversionMessages",
                                                                "File name can't be empty."), Caption,
                                MessageIcon::Information, MessageButton::Yes);
            // Returns the names settled so far, so the list is shorter than the sources; a name
            // with a separator stops it the same way.
            return names.list();
        }
        if (RefuseNameWithSeparator(name, Prompts, Caption))
            return names.list();
        name = FitFileName(name, ext);

        const QString out = settler.settle(folder, name, ext, names, i);
        // An empty path means Cancel: the whole list is dropped, not just this entry.
        if (out.isEmpty())
            return {};
        names.add(out);
    }
    return names.list();
}

QString RenamePreview(qint32 PreNameIdx, const QString &Text, qint32 sufNameIdx, quint8 Format)
{
    QString preview = PreNameIdx == kPrefixOriginalName ? QStringLiteral("{Original Name}")
                      : PreNameIdx == kPrefixText       ? Text
                                                        : QString();
    if (const SuffixSpec *spec = suffixSpec(sufNameIdx, PreNameIdx))
        preview = joined(preview, QLatin1String(spec->placeholder));
    // The extension is shown only for a non-empty preview of a format up to ifPsd.
    if (!preview.isEmpty() && Format <= ifPsd)
        preview += u'.' + GetFormatExt(Format);
    // From 48 UTF-8 bytes on, the preview is cut to 44 bytes without splitting a character, then
    // "..." is added.
    if (preview.toUtf8().size() >= 48)
        preview = cutToBytes(preview, 44) + QStringLiteral("...");
    return preview;
}
