// A destination that fills up, turns read-only or disappears, and sources that vanish or are cut
// short while a job runs: each problem is reported once, the job goes on with the rest, counts
// stay right, and no partial or temporary file is ever left behind or put in place of a good one.
#include "ProcessLimits.h"

#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An uncompressed 24-bit BMP of this size is about 3.6 MB, far beyond the 1 MB "disk".
const QSize kLarge(1200, 1000);
constexpr rlim_t kDiskRoom = 1 << 20;

class DiskFault : public JobFixture {
protected:
    // Every file left in the destination reads as a whole picture.
    void expectOnlyWholePictures()
    {
        for (const QString &name : FolderEntries(out(QString()))) {
            const IndependentImage image = ReadWithImageMagick(out(name));
            EXPECT_TRUE(image.ok) << name.toStdString() << " is not a whole picture";
        }
    }

    TBmpFormatInfo bmp_;
    TTiffFormatInfo tiff_;
};

TEST_F(DiskFault, AFullDiskPassesOverTheSourceThatDoesNotFitAndGoesOn)
{
    const TConvertInfo info = perFileJob({picture("a.png"), picture("large.png", kLarge), picture("c.png")}, bmp_);
    TConvertReturnInfo result;
    {
        FileSizeLimit full(kDiskRoom);
        result = engine_.ConvertImages(info);
    }
    EXPECT_EQ(result.Converted, 2);
    EXPECT_EQ(result.Total, 3);
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"a.bmp", "c.bmp"}));
    // No message box: the window has no text for it. The batch front end names the file.
    EXPECT_TRUE(prompts_.messages.isEmpty());
    ASSERT_EQ(prompts_.failures.size(), 1);
    EXPECT_TRUE(prompts_.failures[0].startsWith(out("large.bmp"))) << prompts_.failures[0].toStdString();
    expectOnlyWholePictures();
}

TEST_F(DiskFault, AnOverwriteThatFailsKeepsTheOldFile)
{
    const TConvertInfo info = perFileJob({picture("large.png", kLarge)}, bmp_);
    WriteTestFile(out("large.bmp"), "the picture from last year");
    {
        FileSizeLimit full(kDiskRoom);
        EXPECT_EQ(engine_.ConvertImages(info).Converted, 0);
    }
    EXPECT_EQ(ReadTestFile(out("large.bmp")), QByteArray("the picture from last year"));
    EXPECT_EQ(FolderEntries(out(QString())), QStringList{"large.bmp"});
}

TEST_F(DiskFault, ADocumentThatDoesNotFitLeavesTheOldDocumentAlone)
{
    tiff_.Compression = 0;
    const TConvertInfo info = documentJob({picture("a.png"), picture("large.png", kLarge), picture("c.png")}, tiff_);
    WriteTestFile(out("Album.tif"), "last year's album");
    prompts_.conflictAnswers = {ConflictChoice{caOverwrite, false}};
    TConvertReturnInfo result;
    {
        FileSizeLimit full(kDiskRoom);
        result = engine_.ConvertImages(info);
    }
    EXPECT_EQ(result.Converted, 0);
    ASSERT_EQ(prompts_.failures.size(), 1);
    EXPECT_TRUE(prompts_.failures[0].startsWith(out("Album.tif")));
    EXPECT_EQ(ReadTestFile(out("Album.tif")), QByteArray("last year's album"));
    EXPECT_EQ(FolderEntries(out(QString())), QStringList{"Album.tif"});
}

TEST_F(DiskFault, ADestinationDeletedDuringTheJobGivesOneMessagePerSource)
{
    const TConvertInfo info = perFileJob({picture("a.png"), picture("b.png"), picture("c.png")}, bmp_);
    prompts_.onEvent = [this](int) {
        if (QFile::exists(out("a.bmp")))
            QDir(out(QString())).removeRecursively();
    };
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 1);
    ASSERT_EQ(prompts_.messages.size(), 2);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Can not create file:") + out("b.bmp"));
    EXPECT_EQ(prompts_.messages[1].text, QStringLiteral("Can not create file:") + out("c.bmp"));
    EXPECT_FALSE(QFileInfo::exists(out(QString())));
}

TEST_F(DiskFault, ADestinationTurnedReadOnlyDuringTheJobGivesOneMessagePerSource)
{
    // Readable for the unprivileged user the job runs as.
    for (const QString &folder : {dir_.path(), in(QString()), out(QString())})
        ::chmod(QFile::encodeName(folder).constData(), 0777);
    const TConvertInfo info = perFileJob({picture("a.png"), picture("b.png"), picture("c.png")}, bmp_);
    prompts_.onEvent = [this](int) {
        if (QFile::exists(out("a.bmp")))
            ::chmod(QFile::encodeName(out(QString())).constData(), 0555);
    };
    // The user may change the folder's mode in the middle of the job.
    if (::chown(QFile::encodeName(out(QString())).constData(), UnprivilegedScope::kUser, UnprivilegedScope::kUser) != 0) {
        ASSERT_NE(geteuid(), 0u);
    }
    TConvertReturnInfo result;
    {
        UnprivilegedScope asUser;
        result = engine_.ConvertImages(info);
    }
    ::chmod(QFile::encodeName(out(QString())).constData(), 0755);
    EXPECT_EQ(result.Converted, 1);
    ASSERT_EQ(prompts_.messages.size(), 2);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Can not create file:") + out("b.bmp"));
    EXPECT_EQ(prompts_.messages[1].text, QStringLiteral("Can not create file:") + out("c.bmp"));
    EXPECT_EQ(FolderEntries(out(QString())), QStringList{"a.bmp"});
}

TEST_F(DiskFault, SourcesThatVanishOrAreCutShortDuringTheJob)
{
    const TConvertInfo info = perFileJob({picture("a.png"), picture("gone.png"), picture("cut.png", QSize(200, 150)),
                                          picture("d.png")},
                                         bmp_);
    prompts_.onEvent = [this](int) {
        if (!QFile::exists(out("a.bmp")) || !QFile::exists(in("gone.png")))
            return;
        QFile::remove(in("gone.png"));
        QFile cut(in("cut.png"));
        cut.resize(cut.size() / 2);
    };
    prompts_.messageAnswers = {MessageButton::Yes}; // skip all missing sources
    // Read ahead, cut.png could be read before it is cut and so come out whole.
    engine_.DecodeAhead = false;
    const TConvertReturnInfo result = engine_.ConvertImages(info);

    ASSERT_FALSE(prompts_.messages.isEmpty());
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Source file does not exist. Skip all?"));
    // The cut picture is either refused with a report or salvaged with a warning; never silent.
    const bool salvaged = QFile::exists(out("cut.bmp"));
    EXPECT_EQ(salvaged ? prompts_.salvages.size() : prompts_.failures.size(), 1);
    EXPECT_EQ(result.Converted, salvaged ? 3 : 2);
    EXPECT_TRUE(QFile::exists(out("d.bmp")));
    expectOnlyWholePictures();
}

} // namespace
