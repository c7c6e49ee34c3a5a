/*
 * Checks how TQxResizeManager reads resize presets from XML files in the folder given to Init.
 * Each test writes preset files into a temporary folder, calls Init with the path ending in a
 * slash, then LoadResizePreset, and reads back the per-cent presets, the by-size presets and the
 * stored path. The cases cover sorting of per-cent presets, defaults for missing attributes, which
 * files and elements are skipped, how a bad file ends loading with an error, and a folder that
 * cannot be created.
 */
#include "imaging/resize/TQxResizeManager.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>

namespace {

// Each test gets its own temporary folder, removed with the fixture; preset writes a named file
// into it.
class ResizePresets : public ::testing::Test {
protected:
    void preset(const QString &file, const QByteArray &xml) { WriteTestFile(dir_.path() + u'/' + file, xml); }
    // The trailing slash is part of the folder string passed to Init.
    QString folder() const { return dir_.path() + u'/'; }
    QTemporaryDir dir_;
};

TEST_F(ResizePresets, PerCentPresetsAreSortedAndEqualOnesKeepTheirReadingOrder)
{
    // The per-cent value decides the order, so "Quarter" at 25 comes first whatever the file
    // names.
    preset(QStringLiteral("a.xml"), R"(<P Name="Half A"><SizeSettings><ByPercent percent="50"/></SizeSettings></P>)");
    preset(QStringLiteral("b.xml"), R"(<P Name="Quarter"><SizeSettings><ByPercent percent="25" filter="2"/></SizeSettings></P>)");
    preset(QStringLiteral("c.xml"), R"(<P Name="Half C"><SizeSettings><ByPercent percent="50"/></SizeSettings></P>)");
    TQxResizeManager manager;
    manager.Init(folder());
    ASSERT_TRUE(manager.LoadResizePreset());
    ASSERT_EQ(manager.GetPercentPresetCount(), 3);
    EXPECT_EQ(manager.GetSizePresetCount(), 0);
    EXPECT_EQ(manager.PercentPresets()[0].Name, QStringLiteral("Quarter"));
    EXPECT_EQ(manager.PercentPresets()[0].Info->byPercent()->Filter, rfBicubic);

    // The two presets of 50 % follow each other in the order the folder lists them.
    QStringList halves;
    // The two 50 % presets must keep the folder's listing order, which depends on the file system,
    // so the expected order is read with readdir instead of assumed from the names.
    DIR *dir = ::opendir(folder().toUtf8().constData());
    while (const dirent *entry = ::readdir(dir)) {
        if (QByteArray(entry->d_name) == "a.xml")
            halves << QStringLiteral("Half A");
        if (QByteArray(entry->d_name) == "c.xml")
            halves << QStringLiteral("Half C");
    }
    ::closedir(dir);
    EXPECT_EQ(manager.PercentPresets()[1].Name, halves[0]);
    EXPECT_EQ(manager.PercentPresets()[2].Name, halves[1]);
}

TEST_F(ResizePresets, BySizeDefaultsAndAttributes)
{
    // An upper-case .XML extension still counts.
    preset(QStringLiteral("defaults.XML"), R"(<Preset Name="Defaults"><SizeSettings><BySize/></SizeSettings></Preset>)");
    // Extra elements before and inside SizeSettings are skipped.
    preset(QStringLiteral("print.xml"),
           R"(<Preset Name="Print"><Other/><SizeSettings><Ignored/><BySize width="210" height="297" unit="2" resolution="300" rule="3" switch="TRUE" mode="2" filter="0" background="255"/></SizeSettings></Preset>)");
    preset(QStringLiteral("old.xml.bak"), R"(<Preset Name="Backup"><SizeSettings><BySize/></SizeSettings></Preset>)");
    preset(QStringLiteral("nameless.xml"), R"(<Preset><SizeSettings><BySize/></SizeSettings></Preset>)");
    TQxResizeManager manager;
    manager.Init(folder());
    ASSERT_TRUE(manager.LoadResizePreset());
    // Only Defaults and Print load: the .bak file and the preset without a Name are left out.
    ASSERT_EQ(manager.GetSizePresetCount(), 2);
    for (const TResizePreset &p : manager.SizePresets()) {
        SCOPED_TRACE(p.Name.toStdString());
        const TBySizeInfo &s = *p.Info->bySize();
        if (p.Name == u"Defaults") {
            EXPECT_EQ(s.Width, 1204);
            EXPECT_EQ(s.Height, 768);
            EXPECT_EQ(s.Unit, ruPixels);
            EXPECT_EQ(s.Resolution, 300);
            EXPECT_EQ(s.Rule, rrFit);
            EXPECT_FALSE(s.Switch);
            EXPECT_EQ(s.Mode, rmAlways);
            EXPECT_EQ(s.Filter, rfBilinear);
            EXPECT_EQ(s.Background, 0u);
        } else {
            EXPECT_EQ(p.Name, QStringLiteral("Print"));
            // Numeric attributes map onto the enums: unit 2 is millimetres, rule 3 fill and crop,
            // mode 2 only shrink and filter 0 nearest.
            EXPECT_EQ(s.Width, 210);
            EXPECT_EQ(s.Height, 297);
            EXPECT_EQ(s.Unit, ruMillimetres);
            EXPECT_EQ(s.Rule, rrFillAndCrop);
            EXPECT_FALSE(s.Switch) << "only the exact text \"true\" switches";
            EXPECT_EQ(s.Mode, rmOnlyShrink);
            EXPECT_EQ(s.Filter, rfNearest);
            EXPECT_EQ(s.Background, 255u);
        }
    }
}

TEST_F(ResizePresets, ABadFileEndsTheLoadingCleanly)
{
    // A bad number, text that is not XML and XML cut short must each make LoadResizePreset return
    // false with a message and load no by-size preset.
    const struct {
        const char *name;
        QByteArray xml;
    } cases[] = {
        {"not a number", R"(<P Name="Bad"><SizeSettings><BySize width="wide"/></SizeSettings></P>)"},
        {"not XML", "this is not XML at all <<<"},
        {"broken XML", R"(<P Name="Cut"><SizeSettings><BySize width="10")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the one bad file is the only file read.
        QTemporaryDir dir;
        WriteTestFile(dir.path() + QStringLiteral("/bad.xml"), c.xml);
        TQxResizeManager manager;
        manager.Init(dir.path() + u'/');
        QString error;
        EXPECT_FALSE(manager.LoadResizePreset(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(manager.GetSizePresetCount(), 0);
    }
}

TEST_F(ResizePresets, AFolderThatCannotBeMadeLeavesNoPath)
{
    TQxResizeManager manager;
    // A folder under /proc cannot be created, so no path is kept, and loading then finds nothing
    // and still succeeds.
    manager.Init(QStringLiteral("/proc/self/velmoz-presets/"));
    EXPECT_TRUE(manager.PresetPath().isEmpty());
    EXPECT_TRUE(manager.LoadResizePreset());
    // A nested folder under the temporary directory that does not exist yet is accepted and kept
    // as the path.
    const QString created = folder() + QStringLiteral("new/presets/");
    manager.Init(created);
    EXPECT_EQ(manager.PresetPath(), created);
}

} // namespace
