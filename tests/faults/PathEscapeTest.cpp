// Names the user types become file names inside the destination folder and nowhere else.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QFileInfo>

namespace {

class PathEscape : public JobFixture {
protected:
    TPdfFormatInfo pdf_;
};

TEST_F(PathEscape, ADocumentNameWithASeparatorIsRefused)
{
    for (const char *name : {"../outside", "sub/album", "/tmp/album"}) {
        SCOPED_TRACE(name);
        FakePrompts prompts;
        TQxImageManager engine(prompts);
        const TConvertReturnInfo result =
            engine.ConvertImages(documentJob({picture("a.png")}, pdf_, QString::fromLatin1(name)));
        EXPECT_EQ(result.Converted, 0);
        EXPECT_EQ(result.Total, 0);
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.messages[0].text, QStringLiteral("File name can't contain \"/\"."));
        EXPECT_TRUE(FolderEntries(out(QString())).isEmpty());
        EXPECT_EQ(FolderEntries(dir_.path()), (QStringList{"in", "out"})) << "nothing beside the destination";
    }
}

// A name of dots alone is an ordinary file name inside the destination.
TEST_F(PathEscape, ADocumentNamedDotDotStaysInside)
{
    const TConvertReturnInfo result = engine_.ConvertImages(documentJob({picture("a.png")}, pdf_, QStringLiteral("..")));
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(FolderEntries(out(QString())), QStringList{"...pdf"});
}

} // namespace
