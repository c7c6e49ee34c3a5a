/*
 * Checks LoadProgramData against a data/const.dat file written into a fresh temporary folder. A
 * parameterised suite writes one file per case and compares every TProgramInfo field through the
 * kFields member-pointer table, treating any field a case does not name as expected empty. The
 * cases pin the line format: keys are case-exact and untrimmed, the value is everything after the
 * first "=", a bare key empties its field, a later line overrides an earlier one, sections are
 * ignored, and CR, LF and CRLF all end a line. Two fixture tests cover failure: a missing,
 * folder-shaped or too-large file gives no result and an error naming the path.
 */
#include "app/ProgramData.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

// Every field by its name, so that a case can say which fields it fills and check that the others
// stay empty.
const std::pair<const char *, QString TProgramInfo::*> kFields[] = {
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
    {"FeedbackURL", &TProgramInfo::FeedbackURL},
    {"DownloadFAQUR", &TProgramInfo::DownloadFAQUR},
    {"FAQUR", &TProgramInfo::FAQUR},
};

// One parameterised case. Its name becomes the gtest test name, so it may hold only letters,
// digits and underscores. file holds the exact bytes written to const.dat.
struct DataCase {
    const char *name;
    QByteArray file;
    std::map<std::string, QString> expected; // fields not named here must be empty
};

class ProgramDataTest : public ::testing::Test {
protected:
    // Creates the data subfolder up front, so each case only has to write const.dat. The temporary
    // folder and everything in it is removed along with dir_.
    ProgramDataTest() { QDir().mkpath(folder() + QStringLiteral("data")); }
    // Ends in a slash, so appending "data/const.dat" gives a valid path.
    QString folder() const { return dir_.path() + u'/'; }
    QString dataFile() const { return folder() + QStringLiteral("data/const.dat"); }
    QTemporaryDir dir_;
};

class ProgramDataCaseTest : public ProgramDataTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(ProgramDataCaseTest, ReadsFields)
{
    WriteTestFile(dataFile(), GetParam().file);
    QString error;
    const std::optional<TProgramInfo> info = LoadProgramData(folder(), &error);
    ASSERT_TRUE(info) << error.toStdString();
    // Walks all fourteen fields, not only the expected ones, so a value that lands in the wrong
    // field also fails. SCOPED_TRACE tags each failure with the field name.
    for (const auto &[name, field] : kFields) {
        SCOPED_TRACE(name);
        const auto expected = GetParam().expected.find(name);
        // A field missing from expected is compared with an empty QString. For example,
        // KeysAreCaseExact expects all fourteen fields empty, because neither appname nor APPNAME
        // matches AppName.
        EXPECT_EQ((*info).*field, expected == GetParam().expected.end() ? QString() : expected->second);
    }
}

// The last argument turns each case's name into the test's suffix, so a failure reads as
// Cases/ProgramDataCaseTest.ReadsFields/LaterLineWins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramDataCaseTest,
    ::testing::Values(
        // The value runs to the end of the line, later "=" included.
        DataCase{"NameAndVersion",
                 "[Settings]\nAppName=Velmoz Image Resizer\nVersionInfo=1.0=beta\n",
                 {{"AppName", QStringLiteral("Velmoz Image Resizer")}, {"VersionInfo", QStringLiteral("1.0=beta")}}},
        DataCase{"KeysAreCaseExact", "[Settings]\nappname=X\nAPPNAME=Y\n", {}},
        DataCase{"KeysAndValuesAreNotTrimmed",
                 "AppName =X\n AppVerName=Y\nVersionInfo= 1.0 \n",
                 {{"VersionInfo", QStringLiteral(" 1.0 ")}}},
        DataCase{"LaterLineWins", "AppName=First\nAppName=Second\n", {{"AppName", QStringLiteral("Second")}}},
        DataCase{"KeyWithoutEqualsEmptiesTheField", "AppName=First\nAppName\n", {}},
        DataCase{"SectionsAreNotTracked", "[Other]\nAppName=X\n", {{"AppName", QStringLiteral("X")}}},
        DataCase{"AnyLineEnd",
                 "\xEF\xBB\xBF"
                 "AppName=Crlf\r\nVersionInfo=Cr\rVersionBuild=Lf\nAppCopyright=\xC2\xA9 Zo\xC3\xAB",
                 {{"AppName", QStringLiteral("Crlf")},
                  {"VersionInfo", QStringLiteral("Cr")},
                  {"VersionBuild", QStringLiteral("Lf")},
                  {"AppCopyright", QStringLiteral(u"\u00a9 Zo\u00eb")}}},
        DataCase{"EveryKey",
                 "[Settings]\nAppName=1\nAppVerName=2\nVersionInfo=3\nVersionBuild=4\nAppCopyright=5\n"
                 "AppPublisher=6\nAppHelpURL=7\nAppPublisherURL=8\nAppSupportURL=9\nAppUpdatesURL=10\n"
                 "SupportMail=11\nFeedbackURL=12\nDownloadFAQUR=13\nFAQUR=14\n",
                 // The last three have no key in the file.
                 {{"AppName", QStringLiteral("1")},
                  {"AppVerName", QStringLiteral("2")},
                  {"VersionInfo", QStringLiteral("3")},
                  {"VersionBuild", QStringLiteral("4")},
                  {"AppCopyright", QStringLiteral("5")},
                  {"AppPublisher", QStringLiteral("6")},
                  {"AppHelpURL", QStringLiteral("7")},
                  {"AppPublisherURL", QStringLiteral("8")},
                  {"AppSupportURL", QStringLiteral("9")},
                  {"AppUpdatesURL", QStringLiteral("10")},
                  {"SupportMail", QStringLiteral("11")}}},
        DataCase{"EmptyFile", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramDataTest, MissingFileGivesTheMessage)
{
    // Removing the folder leaves nothing at the path the loader looks for.
    ASSERT_TRUE(QDir(folder() + QStringLiteral("data")).removeRecursively());
    QString error;
    EXPECT_FALSE(LoadProgramData(folder(), &error));
    // A line feed, then a carriage return.
    EXPECT_EQ(error, QStringLiteral("Can't load program data.\n\rCheck file \"") + dataFile() + QStringLiteral("\" exists."));
    // A null error pointer is accepted, and the load still reports failure.
    EXPECT_FALSE(LoadProgramData(folder(), nullptr));
}

TEST_F(ProgramDataTest, UnreadableOrOversizedFileFailsNamingIt)
{
    // 10 bytes of valid text plus 65,536 filler bytes, 65,546 in all. The case expects a file of
    // this size to be refused, even though its only key is valid.
    const QByteArray oversized = "AppName=X\n" + QByteArray(64 * 1024, ';');
    const struct {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"Folder", [&] { ASSERT_TRUE(QDir().mkdir(dataFile())); }},
        {"Oversized", [&] { WriteTestFile(dataFile(), oversized); }},
        {"Sparse 100 MB", [&] {
             WriteTestFile(dataFile(), "AppName=X\n");
             // resize extends the file to 100,000,000 bytes after its one valid line. The load
             // must still fail and name the file.
             ASSERT_TRUE(QFile(dataFile()).resize(100 * 1000 * 1000));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves either a folder or a file at the data path, so both are cleared before
        // the next case makes its own.
        QDir(dataFile()).removeRecursively();
        QFile::remove(dataFile());
        c.make();
        QString error;
        EXPECT_FALSE(LoadProgramData(folder(), &error));
        // Only the shared opening and the path are checked, so the wording for each kind of
        // failure can differ.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Can't load program data.\n\r"))) << error.toStdString();
        EXPECT_TRUE(error.contains(dataFile())) << error.toStdString();
    }
}

} // namespace
