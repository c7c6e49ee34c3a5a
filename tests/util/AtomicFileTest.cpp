/*
 * Tests AtomicFile's promises. Data stays invisible until commit, and an abandoned or failed write
 * leaves the old file and no temporary. A replaced file keeps its mode and owner, and the first
 * write into a folder sweeps only stale temporaries of its own. Each test works in its own
 * temporary folder. RunWithoutUnnamedFiles installs a seccomp filter on a throwaway thread,
 * forcing AtomicFile onto named temporaries, so both ways of holding the data get checked.
 */
#include "util/AtomicFile.h"

#include "support/FileTimes.h"
#include "support/TestFiles.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
// The filter compares the caller's architecture with this value before looking at system call
// numbers, which differ between ABIs.
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kAuditArch = 0; // no filter written for this machine
#endif

// Runs `body` on a thread of its own on which the system refuses unnamed files (O_TMPFILE), as
// a file system without them does, so AtomicFile falls back to named temporaries. The filter
// dies with the thread. False, with `body` not run, where the system does not let us filter.
bool RunWithoutUnnamedFiles(const std::function<void()> &body)
{
    // Zero marks a machine with no filter, so callers skip instead of testing the named path.
    if (kAuditArch == 0)
        return false;
    bool filtered = false;
    std::thread([&] {
        // Read top to bottom, the program allows any call from a foreign architecture and any call
        // other than openat. An openat whose flags carry O_TMPFILE's own bit fails with
        // EOPNOTSUPP, the error a file system without unnamed files gives. The mask leaves out
        // O_DIRECTORY, which O_TMPFILE includes, so ordinary folder opens still pass.
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
            // The low half of openat's flags (little-endian machines only above).
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
        // PR_SET_NO_NEW_PRIVS must be set before an unprivileged process may install a filter. If
        // either prctl fails, filtered stays false and body never runs. The filter binds only the
        // calling thread, so running it on a thread joined at once keeps the rest of the test
        // unfiltered.
        filtered = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                   ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        if (filtered)
            body();
    }).join();
    return filtered;
}

struct stat StatusOf(const QString &path)
{
    // lstat describes a link itself rather than its target. A failure is recorded and the zeroed
    // struct is returned.
    struct stat status {};
    EXPECT_EQ(::lstat(path.toUtf8().constData(), &status), 0) << path.toStdString();
    return status;
}

// Every test gets a fresh temporary folder, removed afterwards; path() names an entry inside it.
class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.path() + u'/' + name; }
    QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, CommitMakesTheFileAppearWhole)
{
    const QString target = path(QStringLiteral("out.bin"));
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("hello ", 6));
    // The folder lists nothing at all before commit, so the data is held in an unnamed file here.
    EXPECT_FALSE(PathEntryExists(target)) << "nothing is visible before the commit";
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList());
    ASSERT_TRUE(file.write("world", 5));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadTestFile(target), QByteArray("hello world"));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("out.bin")});

    struct stat st;
    ASSERT_EQ(::stat(target.toUtf8().constData(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and restored at once. A new file
    // should then get 0666 minus the mask, for example 0644 under umask 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "ordinary permissions, not those of a temporary file";
}

TEST_F(AtomicFileTest, AnAbandonedWriteLeavesTheOldFileAndNoTrace)
{
    const QString target = path(QStringLiteral("photo.jpg"));
    WriteTestFile(target, "original");
    // Both ways out are tried: discard() and the destructor without commit. The second round also
    // shows that the first left no temporary behind.
    for (const bool explicitDiscard : {true, false}) {
        SCOPED_TRACE(explicitDiscard ? "discard" : "destructor");
        {
            AtomicFile file(target);
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(file.write("partial", 7));
            if (explicitDiscard)
                file.discard();
        }
        EXPECT_EQ(ReadTestFile(target), QByteArray("original"));
        EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.jpg")});
    }
}

TEST_F(AtomicFileTest, CommitReplacesAnExistingFile)
{
    const QString target = path(QStringLiteral("photo.jpg"));
    WriteTestFile(target, "original");
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadTestFile(target), QByteArray("new"));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.jpg")});
}

TEST_F(AtomicFileTest, AFolderThatCannotHoldTheFileIsCannotCreate)
{
    // A missing folder and a folder under /proc, which refuses new files, must both fail at open
    // with CannotCreate and a message.
    const QString targets[] = {path(QStringLiteral("missing/out.jpg")), QStringLiteral("/proc/self/out.jpg")};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        AtomicFile file(target);
        EXPECT_FALSE(file.open());
        EXPECT_EQ(file.error(), AtomicFile::Error::CannotCreate);
        EXPECT_FALSE(file.errorText().isEmpty());
    }
}

TEST_F(AtomicFileTest, AFailedWriteIsReportedAndLeavesNothing)
{
    // The destination folder is deleted while the file is written (the data lives in an
    // unnamed file, so the folder is still empty): the commit fails and leaves nothing.
    const QString folder = path(QStringLiteral("gone"));
    ASSERT_TRUE(MakeDirectory(folder));
    AtomicFile file(folder + QStringLiteral("/out.jpg"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("x", 1));
    // rmdir succeeds only on an empty folder, so it proves the temporary has no name there. Commit
    // then has no folder left to place the file in.
    ASSERT_EQ(::rmdir(folder.toUtf8().constData()), 0) << "an unnamed file keeps the folder empty";
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), AtomicFile::Error::WriteFailed);
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList());
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionsAndOwnerEvenWhileWritten)
{
    // Root may give the file to anyone; another user keeps what it can, which is no test here.
    const bool root = ::geteuid() == 0;
    // Under root the file is given to ids other than the test's own, so finding them afterwards
    // shows they were carried over. Otherwise chown to the effective ids succeeds without changing
    // anything.
    const uid_t owner = root ? 4321 : ::geteuid();
    const gid_t group = root ? 8765 : ::getegid();
    for (const bool unnamed : {true, false}) {
        // The modes include read-only 0444, and 0604, where others may read but the group may not.
        for (const mode_t mode : {0600, 0640, 0604, 0444, 0750}) {
            SCOPED_TRACE(QStringLiteral("%1 temporary, mode %2")
                             .arg(QLatin1String(unnamed ? "unnamed" : "named"), QString::number(mode, 8))
                             .toStdString());
            const QString target = path(QStringLiteral("private.jpg"));
            RemovePath(target);
            WriteTestFile(target, "old");
            ASSERT_EQ(::chmod(target.toUtf8().constData(), mode), 0);
            ASSERT_EQ(::chown(target.toUtf8().constData(), owner, group), 0);
            const auto replace = [&] {
                AtomicFile file(target);
                ASSERT_TRUE(file.open());
                struct stat written {};
                ASSERT_EQ(::fstat(file.handle(), &written), 0);
                // fstat on the open handle sees the temporary's mode while it is still being
                // written, so the data is never more widely readable than the file it replaces.
                EXPECT_EQ(written.st_mode & 0777, mode) << "no more open while written";
                ASSERT_TRUE(file.write("new", 3));
                ASSERT_TRUE(file.commit());
            };
            // The named round runs inside the filter. An ASSERT in the lambda returns only from
            // the lambda, and GTEST_SKIP ends the whole test when no filter can be installed.
            if (unnamed)
                replace();
            else if (!RunWithoutUnnamedFiles(replace))
                GTEST_SKIP() << "system calls cannot be filtered here";
            EXPECT_EQ(ReadTestFile(target), QByteArray("new"));
            const struct stat replaced = StatusOf(target);
            // 07777 takes in the setuid, setgid and sticky bits too, so none may appear beyond the
            // original mode.
            EXPECT_EQ(replaced.st_mode & 07777, mode);
            EXPECT_EQ(replaced.st_uid, owner);
            EXPECT_EQ(replaced.st_gid, group);
            EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("private.jpg")});
        }
    }
}

TEST_F(AtomicFileTest, TheFileReplacedAtCommitDecidesThePermissions)
{
    // A document gets its final name only when finished.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QString privateFile = path(QStringLiteral("private.pdf"));
    const QString newName = path(QStringLiteral("new.pdf"));
    // The mode comes from whatever sits at the commit target, not at the path opened. Opened over
    // a 0600 file but committed to a new name, the file gets the default mode. Opened as new but
    // committed over the 0600 file, it gets 0600.
    const struct {
        const char *label;
        QString openedFor, committedTo;
        mode_t mode;
    } cases[] = {
        {"opened over a private file, committed as a new one", privateFile, newName, 0666 & ~mask},
        {"opened as a new file, committed over a private one", newName, privateFile, 0600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // new.pdf is created by the first case, so it is removed again before each round.
        RemovePath(newName);
        WriteTestFile(privateFile, "old");
        ASSERT_EQ(::chmod(privateFile.toUtf8().constData(), 0600), 0);
        AtomicFile file(c.openedFor);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
        file.setTargetPath(c.committedTo);
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(ReadTestFile(c.committedTo), QByteArray("new"));
        EXPECT_EQ(StatusOf(c.committedTo).st_mode & 07777, c.mode);
    }
}

TEST_F(AtomicFileTest, TheFirstWriteIntoAFolderRemovesOnlyStaleTemporariesOfOurs)
{
    // Ages sit on either side of kStaleTemporaryAge: 60 seconds past it, or 600 seconds short of
    // it.
    const long stale = AtomicFile::kStaleTemporaryAge + 60;
    const long fresh = AtomicFile::kStaleTemporaryAge - 600;
    const bool root = ::geteuid() == 0;
    const QString outside = path(QStringLiteral("elsewhere"));
    WriteTestFile(outside, "not ours to remove");

    enum Kind { File, Link, Folder, OtherOwner, Locked };
    const struct {
        const char *name;
        Kind kind;
        long age;
        bool removed;
    } planted[] = {
        {".velmoz-1a2b3c.tmp", File, stale, true},
        {".velmoz-3w5e11264sgsf.tmp", File, stale, true}, // the largest number of 64 bits
        {".velmoz-1a2b3d.tmp", File, fresh, false},
        {".velmoz-1a2b3e.tmp", Link, stale, false},
        {".velmoz-1a2b3f.tmp", Folder, stale, false},
        {".velmoz-1a2b3g.tmp", Locked, stale, false}, // a live writer that paused
        {".velmoz-1a2b3h.tmp", OtherOwner, stale, false},
        {".velmoz-ABC.tmp", File, stale, false},
        {".velmoz-1a2b3c.tmp.jpg", File, stale, false},
        {".velmoz-.tmp", File, stale, false},
        {"velmoz-1a2b3c.tmp", File, stale, false},
        {".velmoz-notes.txt", File, stale, false},
    };
    // liveWriter holds an exclusive flock through the whole write, as a running writer holds its
    // temporary. It is closed only after the commit.
    int liveWriter = -1;
    QStringList expected{QStringLiteral("elsewhere"), QStringLiteral("out.jpg")};
    for (const auto &p : planted) {
        if (p.kind == OtherOwner && !root)
            continue; // only root can plant a file of another user
        const QString entry = path(QString::fromLatin1(p.name));
        switch (p.kind) {
        case File:
        case OtherOwner:
        case Locked:
            WriteTestFile(entry, "left by a job");
            break;
        case Link:
            ASSERT_EQ(::symlink(outside.toUtf8().constData(), entry.toUtf8().constData()), 0);
            break;
        case Folder:
            ASSERT_TRUE(MakeDirectory(entry));
            break;
        }
        if (p.kind == OtherOwner) {
            ASSERT_EQ(::chown(entry.toUtf8().constData(), 4321, 8765), 0);
        }
        if (p.kind == Locked) {
            liveWriter = OpenPath(entry, O_RDWR);
            ASSERT_EQ(::flock(liveWriter, LOCK_EX), 0);
        }
        // Times are set back last, after every write to the entry, so nothing renews them.
        ASSERT_TRUE(SetTimesSecondsAgo(entry, p.age)) << p.name;
        if (!p.removed)
            expected << QString::fromLatin1(p.name);
    }
    expected.sort();

    // Under the filter the new temporary is named, so the listing taken during the write must show
    // exactly one entry beyond those planted.
    const bool filtered = RunWithoutUnnamedFiles([&] {
        AtomicFile file(path(QStringLiteral("out.jpg")));
        ASSERT_TRUE(file.open());
        QStringList others = FolderEntries(dir_.path());
        for (const auto &p : planted)
            others.removeOne(QString::fromLatin1(p.name));
        others.removeOne(QStringLiteral("elsewhere"));
        ASSERT_EQ(others.size(), 1);
        ASSERT_TRUE(others[0].startsWith(QStringLiteral(".velmoz-"))) << "the data lives in a named temporary";
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.commit());
    });
    ::close(liveWriter);
    if (!filtered)
        GTEST_SKIP() << "system calls cannot be filtered here";
    // Comparing the joined listings makes a failure print both whole folders.
    EXPECT_EQ(FolderEntries(dir_.path()).join(u' ').toStdString(), expected.join(u' ').toStdString());
    // The planted link's target must be untouched, so the sweep never follows links.
    EXPECT_EQ(ReadTestFile(outside), QByteArray("not ours to remove"));
}

} // namespace
