/*
 * Checks how ProgramFolderFor picks the program folder from the executable's folder, and checks
 * that the files a build places beside the program load and make sense. The first two tests build
 * folder layouts under fresh temporary prefixes. The ShippedFilesTest fixture instead finds the
 * real build tree by climbing from the test binary up to CMakeCache.txt, and requires
 * ProgramFolderFor to choose that tree's bin folder. From there it loads the program data, the
 * image-type filter and every skin in both its .ini and .skn forms. It then applies each skin to a
 * widget and checks the resulting palette.
 */
#include "app/ImageFilter.h"
#include "app/ProgramData.h"
#include "app/ProgramFolders.h"
#include "engine/ui/SkinApplier.h"

#include "support/TestFiles.h"
#include "util/SkinFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

TEST(ProgramFolderFor, FindsDataBesideTheExecutableOrInstalled)
{
    const struct {
        const char *name;
        QStringList folders; // made under a fresh prefix
        const char *expected; // relative to the prefix
    } cases[] = {
        {"Build tree", {"bin/data"}, "bin/"},
        {"Installed", {"bin", "share/velmoz-image-resizer/data"}, "share/velmoz-image-resizer/"},
        {"Both: beside wins", {"bin/data", "share/velmoz-image-resizer/data"}, "bin/"},
        {"Neither", {"bin", "share/velmoz-image-resizer/skin"}, "bin/"},
    };
    // The cases fix the order. bin/data wins, then the installed share folder's data. With
    // neither, the answer is the bin folder itself, and a share folder holding only skin does not
    // count.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new prefix for each case, so folders made for one case cannot satisfy the next.
        QTemporaryDir prefix;
        for (const QString &folder : c.folders)
            ASSERT_TRUE(QDir(prefix.path()).mkpath(folder));
        // QLatin1String(c.expected) keeps the trailing slash: prefix /tmp/x with "bin/" expects
        // /tmp/x/bin/.
        const QString expected = prefix.path() + u'/' + QLatin1String(c.expected);
        // The bare path and the slash-ended bin path must give the same answer, and that answer
        // ends in a slash.
        EXPECT_EQ(ProgramFolderFor(prefix.path() + QStringLiteral("/bin")), expected);
        EXPECT_EQ(ProgramFolderFor(prefix.path() + QStringLiteral("/bin/")), expected);
    }
}

TEST(ProgramFolderFor, IgnoresTheWorkingFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("data")));
    const QString previous = QDir::currentPath();
    // The working folder now holds a data folder, so any fallback to the current path would show
    // up in the next check.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // An empty executable folder gives an empty result rather than the working folder.
    EXPECT_EQ(ProgramFolderFor(QString()), QString());
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    // With the working folder still set, a prefix that has no data/ answers with its own bin/.
    EXPECT_EQ(ProgramFolderFor(prefix.path() + QStringLiteral("/bin")), prefix.path() + QStringLiteral("/bin/"));
    // The working folder is restored before the file check, which does not depend on it.
    QDir::setCurrent(previous);
    // A file named "data" is not the data folder.
    WriteTestFile(prefix.path() + QStringLiteral("/bin/data"), "x");
    EXPECT_EQ(ProgramFolderFor(prefix.path() + QStringLiteral("/bin")), prefix.path() + QStringLiteral("/bin/"));
}

// The files the build puts beside the program (bin/data, bin/skin) load as shipped.
class ShippedFilesTest : public ::testing::Test {
protected:
    // The build tree holds this test binary; its root is the folder with CMakeCache.txt.
    static QString buildBin()
    {
        QDir dir(QCoreApplication::applicationDirPath());
        // Climbs one parent at a time from the test binary's folder. cdUp fails at the file system
        // root, and the empty string returned there stops the fixture.
        while (!dir.exists(QStringLiteral("CMakeCache.txt")))
            if (!dir.cdUp())
                return QString();
        // bin sits directly under the build root, next to CMakeCache.txt.
        return dir.filePath(QStringLiteral("bin"));
    }
    void SetUp() override
    {
        bin_ = buildBin();
        ASSERT_FALSE(bin_.isEmpty());
        folder_ = ProgramFolderFor(bin_);
        // Fails if an installed share folder is chosen over the build's own bin, because the files
        // under test are the ones in the build tree.
        ASSERT_EQ(folder_, bin_ + u'/');
    }
    QString bin_, folder_;
};

TEST_F(ShippedFilesTest, ProgramDataNamesTheProgram)
{
    QString error;
    const std::optional<TProgramInfo> info = LoadProgramData(folder_, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->AppName, QStringLiteral("Velmoz Image Resizer"));
    // AppVerName must be the name, one space, then VersionInfo, so the two keys in the shipped
    // file have to agree.
    EXPECT_EQ(info->AppVerName, QStringLiteral("Velmoz Image Resizer ") + info->VersionInfo);
    EXPECT_FALSE(info->VersionInfo.isEmpty());
    EXPECT_FALSE(info->VersionBuild.isEmpty());
    EXPECT_TRUE(info->AppCopyright.startsWith(QStringLiteral("Copyright (C) ")));
    // All four web links must share one site prefix.
    for (const QString &url : {info->AppHelpURL, info->AppPublisherURL, info->AppSupportURL, info->AppUpdatesURL})
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://velmoz.example.org/"))) << url.toStdString();
    EXPECT_TRUE(info->SupportMail.endsWith(QStringLiteral("@velmoz.example.org")));
}

TEST_F(ShippedFilesTest, FilterStartsWithEverySupportedImage)
{
    QString error;
    const std::optional<QString> filter = LoadImageFilter(folder_, &error);
    ASSERT_TRUE(filter) << error.toStdString();
    // The filter alternates descriptions and pattern lists separated by '|' and ends with '|', so
    // splitting leaves an empty last part. Five parts is the least possible: the all-images pair,
    // one type pair and that empty tail.
    const QStringList parts = filter->split(u'|');
    ASSERT_GE(parts.size(), 5);
    ASSERT_EQ(parts.last(), QString());
    EXPECT_EQ(parts.at(0), QStringLiteral("All supported images"));
    // The first entry is exactly the union of the others, so no type is missing from it.
    const QStringList all = parts.at(1).split(u';');
    QStringList others;
    // Pattern lists sit at odd indexes, and the loop stops before the empty tail. With seven
    // parts, indexes 3 and 5 are read and 7 ends the loop.
    for (qsizetype i = 3; i + 1 < parts.size(); i += 2)
        others += parts.at(i).split(u';');
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), QSet<QString>(others.begin(), others.end()));
    // A pattern listed twice would shrink the set but not the list, so the sizes would differ.
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size()) << "a pattern is listed twice";
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.gif", "*.bmp", "*.tga", "*.pcx",
                                "*.psd", "*.ico", "*.crw", "*.webp"})
        EXPECT_TRUE(all.contains(QLatin1String(pattern))) << pattern;
}

TEST_F(ShippedFilesTest, EverySkinLoadsInBothFormsAndApplies)
{
    const QString skins = folder_ + QStringLiteral("skin/");
    // Each plain .ini skin is expected to have a .skn twin with the same base name.
    const QStringList plain = QDir(skins).entryList({QStringLiteral("*.ini")}, QDir::Files);
    EXPECT_TRUE(plain.contains(QStringLiteral("Laconic.ini")));
    EXPECT_GE(plain.size(), 2);
    for (const QString &name : plain) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<SkinDefinition> ini = ReadSkinFile(skins + name);
        // completeBaseName keeps everything before the last dot, so "Laconic.ini" pairs with
        // "Laconic.skn".
        const std::optional<SkinDefinition> skn = ReadSkinFile(skins + QFileInfo(name).completeBaseName() + QStringLiteral(".skn"));
        ASSERT_TRUE(ini);
        ASSERT_TRUE(skn);
        EXPECT_EQ(skn->name, ini->name);
        EXPECT_EQ(skn->palette, ini->palette);
        EXPECT_EQ(skn->styleSheet, ini->styleSheet);
        // Equal counts mean a shipped skin names every role that SkinPaletteRoles lists.
        EXPECT_EQ(ini->palette.size(), SkinPaletteRoles().size()) << "a shipped skin sets every role";
        EXPECT_FALSE(ini->styleSheet.isEmpty());

        for (const QString &file : {skins + name, skins + QFileInfo(name).completeBaseName() + QStringLiteral(".skn")}) {
            // A fresh widget for each file, so any palette change seen comes from this apply
            // alone.
            QWidget window;
            const QPalette before = window.palette();
            ASSERT_TRUE(ApplySkinFile(window, file));
            EXPECT_NE(window.palette(), before);
            EXPECT_EQ(window.styleSheet(), ini->styleSheet);
            const QPalette palette = window.palette();
            const auto windowColour = std::find_if(ini->palette.begin(), ini->palette.end(),
                                              [](const auto &entry) { return entry.first == QLatin1String("Window"); });
            ASSERT_NE(windowColour, ini->palette.end());
            // QColor::name() gives the lowercase #rrggbb form, so the skin's Window entry has to
            // be written in that same form to compare equal.
            EXPECT_EQ(palette.color(QPalette::Window).name(), windowColour->second);
            // Disabled text must stay readable on every shipped skin.
            for (const auto &[text, background] : {std::pair{QPalette::WindowText, QPalette::Window},
                                                   std::pair{QPalette::Text, QPalette::Base},
                                                   std::pair{QPalette::ButtonText, QPalette::Button}}) {
                const QColor fg = palette.color(QPalette::Disabled, text), bg = palette.color(QPalette::Disabled, background);
                // QColor lightness runs from 0 to 255, so disabled text must differ from its
                // background by at least 80 of those steps. It must also differ from the active
                // text colour.
                EXPECT_GE(std::abs(fg.lightness() - bg.lightness()), 80) << text;
                EXPECT_NE(fg, palette.color(QPalette::Active, text)) << text;
            }
        }
    }
}

} // namespace
