#pragma once

// Output names of a per-file job: folder, base name by the rename rule, the format's extension,
// and clashes with earlier names of the job or with files on disk settled with the user.

#include "engine/UserPrompts.h"
#include "records/ConvertRecords.h"

#include "util/FileSystem.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>

// The local clock, read anew for every source; tests give a fixed one.
using LocalClock = std::function<QDateTime()>;

// An output path taken apart the way the name-conflict rules put it together.
struct OutputPath {
    QString folder; // with its trailing separator
    QString title;
    QString ext; // with its dot
};
OutputPath SplitOutputPath(const QString &path);

// Rename prefixes.
inline constexpr qint32 kPrefixOriginalName = 0;
inline constexpr qint32 kPrefixText = 1;

// The part the suffix choice adds for the source at position `counter` (from 1): the counter as
// "001"…, or the date and time parts; empty for none.
QString SuffixPart(qint32 sufNameIdx, qint32 preNameIdx, int counter, const QDateTime &now);

// The name cut, never inside a character, so that name + ext with a "_NNN" a clash may add still
// fits the 255 bytes a file name may hold.
QString FitFileName(const QString &name, const QString &ext);

// A name the user typed that would reach outside the destination folder: tells the user and
// returns true.
bool RefuseNameWithSeparator(const QString &name, UserPrompts &Prompts, const QString &Caption);

// Settles the clashes of one job's output names, asking the user as the job goes: with another
// output of the job, with a file on disk, and with a source the job has still to read. Such a
// source is never overwritten before it is read: its clash is settled by renaming, and the later
// source keeps the plain name.
// The output paths a job has handed out, in order, with a quick look-up: a source of ten thousand
// frames asks about each of its names.
class TakenNames {
public:
    explicit TakenNames(const QStringList &names = {});
    void add(const QString &path);
    bool contains(const QString &path) const { return set_.contains(path); }
    const QStringList &list() const { return list_; }

private:
    QStringList list_;
    QSet<QString> set_;
};

class OutputNameSettler {
public:
    OutputNameSettler(const QStringList &sources, UserPrompts &prompts, const QString &caption);

    // Settles Folder + Name + Ext for the output of source `sourceIndex`, given the names the job
    // has handed out (`taken`). Returns the path or "skip", and the empty text when the user
    // cancelled. Name becomes the name chosen.
    QString settle(const QString &Folder, QString &Name, const QString &Ext, const TakenNames &taken,
                   int sourceIndex);

private:
    ConflictChoice ask(NameConflict kind, const QString &tip, const QString &fileName);
    // True when the file at path is a source after `sourceIndex`, not read yet when that one is written.
    bool isUnreadSource(const QString &path, int sourceIndex) const;

    UserPrompts &prompts_;
    QString caption_;
    ConflictChoice remembered_; // reused without asking once "Apply to all" was ticked
    std::map<FileIdentity, int> lastSourceIndex_;
};

// One output name per source, in order; shorter when naming stopped at an unusable name, empty
// when the user cancelled. Entries are full paths or "skip".
QStringList BuildOutputNames(const QStringList &SrcFiles, const TConvertInfo &Info, UserPrompts &Prompts,
                             const QString &Caption, const LocalClock &Clock);

// Settles one clash by the dialog's answer: Overwrite gives Folder + Name + Ext (asking when the
// file on disk cannot be overwritten), Rename the first free numbered name (Name changes),
// Skip "skip", anything else the empty text.
QString ResolveNameConflict(bool ListClash, TConflictAnswer Answer, const QString &Folder, const QString &Ext,
                            const QStringList &Names, QString &Name, UserPrompts &Prompts, const QString &Caption);

// The rename panel's preview: "{Original Name}" or the text, the suffix placeholder, the
// extension of formats 0 to 7; 48 UTF-8 bytes or more are cut to 44 and "...".
QString RenamePreview(qint32 PreNameIdx, const QString &Text, qint32 sufNameIdx, quint8 Format);
