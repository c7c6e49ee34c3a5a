/*
 * Tests two things. LoadImageFilter reads data/filter.xml under a folder and builds a
 * "Name|patterns|" filter string from it. ImageFilterNameFilters turns such a string into
 * file-dialog name filters. The fixture writes each XML body into a fresh temporary folder and
 * then loads it. The parameterized cases compare the built text, and the failure cases check that
 * the error message names the file. The name-filter cases check the case-folded patterns and the
 * closing "All files (*)" entry, both as strings and against real files matched case-sensitively.
 */
#include "app/ImageFilter.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own QTemporaryDir. dir_ is built before this constructor body runs, so the
// data folder exists before any filter file is written into it.
class ImageFilterTest : public ::testing::Test {
protected:
    ImageFilterTest() { QDir().mkpath(folder() + QStringLiteral("data")); }
    // The trailing slash matters because filterFile() appends "data/filter.xml" directly, and the
    // expected error text is built from that same string.
    QString folder() const { return dir_.path() + u'/'; }
    QString filterFile() const { return folder() + QStringLiteral("data/filter.xml"); }
    // Writes the XML and then loads from the folder, passing error through. A failed load shows up
    // as an empty optional.
    std::optional<QString> load(const QByteArray &xml, QString *error = nullptr)
    {
        WriteTestFile(filterFile(), xml);
        return LoadImageFilter(folder(), error);
    }
    QTemporaryDir dir_;
};

// name becomes the test-name suffix through the generator lambda, so it must be unique and made
// only of letters, digits and underscores.
struct FilterCase {
    const char *name;
    QByteArray xml;
    QString filter;
};

class FilterTextTest : public ImageFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTextTest, BuildsFilterText)
{
    QString error;
    const std::optional<QString> filter = load(GetParam().xml, &error);
    // ASSERT stops the test before *filter is read from an empty optional, and the streamed error
    // says why the load failed.
    ASSERT_TRUE(filter) << error.toStdString();
    EXPECT_EQ(*filter, GetParam().filter);
}

// Each usable entry adds "Name|Value|" to the text. An entry is a direct child of the root that
// has an exact-case Name attribute and whose first child node is an element named exactly
// "Extension" with an exact-case Value attribute. Only that first Extension is used, so G gives
// "G|*.g|". An empty Name or Value still counts. In the last case, "Fish & Chips||" is followed by
// "|*.x|", and the split literal only keeps "||" and "|*.x|" readable. No usable entry gives an
// empty string, not a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTextTest,
    ::testing::Values(
        FilterCase{"EntryWithoutNameIsSkipped",
                   "<Filters><Filter Name=\"JPEG\"><Extension Value=\"*.jpg;*.jpeg\"/></Filter>"
                   "<Filter><Extension Value=\"*.png\"/></Filter></Filters>",
                   QStringLiteral("JPEG|*.jpg;*.jpeg|")},
        FilterCase{"NoUsableEntries", "<Filters><Filter Name=\"PNG\"/><Other/></Filters>", QString()},
        FilterCase{"EmptyRoot", "<Filters/>", QString()},
        // Whitespace between elements is not a node, so it is not the first child.
        FilterCase{"PrettyPrinted",
                   "<?xml version=\"1.0\"?>\n<!-- types -->\n<Root>\n  <A Name=\"PNG\">\n    <Extension Value=\"*.png\"/>\n"
                   "  </A>\n  <B Name=\"GIF\">\n\t<Extension Value=\"*.gif\">\n\t</Extension>\n  </B>\n</Root>\n",
                   QStringLiteral("PNG|*.png|GIF|*.gif|")},
        FilterCase{"FirstChildMustBeExtension",
                   "<R><E Name=\"A\"><Other/><Extension Value=\"*.a\"/></E>"
                   "<E Name=\"B\"><extension Value=\"*.b\"/></E>"
                   "<E Name=\"C\"><Extension value=\"*.c\"/></E>"
                   "<E Name=\"D\"><!-- a comment is a node --><Extension Value=\"*.d\"/></E>"
                   "<E Name=\"E\">text<Extension Value=\"*.e\"/></E>"
                   "<E name=\"F\"><Extension Value=\"*.f\"/></E>"
                   "<E Name=\"G\"><Extension Value=\"*.g\"/><Extension Value=\"*.h\"/></E></R>",
                   QStringLiteral("G|*.g|")},
        // Only children of the root are entries; deeper elements are not.
        FilterCase{"NestedEntriesDoNotCount",
                   "<R><E Name=\"Outer\"><Extension Value=\"*.o\"><E Name=\"Inner\"><Extension Value=\"*.i\"/></E>"
                   "</Extension><E Name=\"Deep\"><Extension Value=\"*.d\"/></E></E></R>",
                   QStringLiteral("Outer|*.o|")},
        FilterCase{"EntitiesAndEmptyValues",
                   "<R><E Name=\"Fish &amp; Chips\"><Extension Value=\"\"/></E><E Name=\"\"><Extension Value=\"*.x\"/></E></R>",
                   QStringLiteral("Fish & Chips||" "|*.x|")}),
    [](const auto &info) { return std::string(info.param.name); });

// No file is written here, so the load must fail with this exact text, including the "\n\r" order
// and the quoted path.
TEST_F(ImageFilterTest, MissingFileGivesTheMessage)
{
    QString error;
    EXPECT_FALSE(LoadImageFilter(folder(), &error));
    EXPECT_EQ(error, QStringLiteral("Can't load image filter.\n\rCheck file \"") + filterFile() + QStringLiteral("\" exists."));
}

// Every malformed or refused file fails with the same prefix as the missing-file message and names
// the path. The "Oversized" body is well-formed, so the test requires refusing a file of just over
// 1 MiB.
TEST_F(ImageFilterTest, BadFileFailsNamingIt)
{
    const struct {
        const char *name;
        QByteArray xml;
    } cases[] = {
        {"Empty", ""},
        {"Unclosed", "<R><E Name=\"A\"><Extension Value=\"*.a\"/></E>"},
        {"Mismatched", "<R><E Name=\"A\"><Extension Value=\"*.a\"/></X></R>"},
        {"SecondRoot", "<R/><R/>"},
        {"JunkAfterRoot", "<R><E Name=\"A\"><Extension Value=\"*.a\"/></E></R>junk"},
        {"NotXml", "\x89PNG\r\n\x1a\n"},
        // Entities that expand a billion times: refused, not expanded.
        {"EntityBomb",
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<R><E Name=\"&h;\"><Extension Value=\"*.a\"/></E></R>"},
        {"Oversized", "<R>" + QByteArray(1024 * 1024, ' ') + "</R>"},
    };
    for (const auto &c : cases) {
        // All cases share one test, so the trace labels a failure with its case name.
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(load(c.xml, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Can't load image filter.\n\r"))) << error.toStdString();
        EXPECT_TRUE(error.contains(filterFile())) << error.toStdString();
    }
}

// Each entry becomes "Name (patterns)". The ';'-separated patterns are trimmed and joined by
// spaces, and each letter becomes a two-case bracket, so "*.3fr ; *.x_1" gives "*.3[fF][rR]
// *.[xX]_1". Existing brackets such as "[Tt]" pass through unchanged. Entries with no pattern, and
// a trailing name without '|', add nothing. Every case ends with "All files (*)".
TEST(ImageFilterNameFilters, OnePerEntryThenAllFiles)
{
    const struct {
        const char *name;
        QString filter;
        QStringList nameFilters;
    } cases[] = {
        {"Two entries", QStringLiteral("JPEG|*.jpg;*.jpeg|PNG|*.png|"),
         {QStringLiteral("JPEG (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])"), QStringLiteral("PNG (*.[pP][nN][gG])"),
          QStringLiteral("All files (*)")}},
        {"Empty", QString(), {QStringLiteral("All files (*)")}},
        {"Entry without patterns", QStringLiteral("None||Blank| ; |Raw|*.3fr ; *.x_1|"),
         {QStringLiteral("Raw (*.3[fF][rR] *.[xX]_1)"), QStringLiteral("All files (*)")}},
        {"Bracket kept", QStringLiteral("Mixed|*.[Tt]if|"), {QStringLiteral("Mixed (*.[Tt][iI][fF])"), QStringLiteral("All files (*)")}},
        {"Trailing name", QStringLiteral("GIF|*.gif|Lonely"), {QStringLiteral("GIF (*.[gG][iI][fF])"), QStringLiteral("All files (*)")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageFilterNameFilters(c.filter), c.nameFilters);
    }
}

// The dialog's file model matches case-sensitively on Linux; the patterns must still find
// IMG_1.JPG under "*.jpg".
TEST(ImageFilterNameFilters, MatchRealFilesInAnyCase)
{
    QTemporaryDir dir;
    for (const char *name : {"IMG_1.JPG", "a.jpg", "b.Jpeg", "c.png", "d.jpg.txt"})
        WriteTestFile(dir.path() + u'/' + QLatin1String(name), "x");
    const QStringList nameFilters = ImageFilterNameFilters(QStringLiteral("JPEG|*.jpg;*.jpeg|PNG|*.png|"));
    ASSERT_EQ(nameFilters.size(), 3);
    const QStringList expected[] = {
        {QStringLiteral("IMG_1.JPG"), QStringLiteral("a.jpg"), QStringLiteral("b.Jpeg")},
        {QStringLiteral("c.png")},
        {QStringLiteral("IMG_1.JPG"), QStringLiteral("a.jpg"), QStringLiteral("b.Jpeg"), QStringLiteral("c.png"),
         QStringLiteral("d.jpg.txt")},
    };
    for (qsizetype i = 0; i < nameFilters.size(); ++i) {
        const QString &nameFilter = nameFilters.at(i);
        SCOPED_TRACE(nameFilter.toStdString());
        // The patterns sit between the last '(' and the closing ')', which also holds for "All
        // files (*)".
        const qsizetype open = nameFilter.lastIndexOf(u'(');
        const QStringList patterns = nameFilter.mid(open + 1).chopped(1).split(u' ');
        QDir folder(dir.path(), QString(), QDir::Name, QDir::Files);
        folder.setNameFilters(patterns);
        // This replaces the filter given to the constructor, and QDir::CaseSensitive forces
        // case-sensitive matching on every platform. The brackets, not the file system, must
        // therefore make "*.[jJ][pP][gG]" match IMG_1.JPG. The expected lists are in name order
        // because of QDir::Name, and d.jpg.txt matches only "*".
        folder.setFilter(QDir::Files | QDir::CaseSensitive);
        EXPECT_EQ(folder.entryList(), expected[i]);
    }
}

} // namespace
