/*
 * Tests OpenExternalUrl, which decides whether an address may be handed to a desktop opener
 * callback, and HelpPageUrl, which builds the help page address from the program folder.
 * FakeOpener supplies the callback: it records each URL it receives and returns a set answer, so a
 * test can tell a refused address (no record) from one the opener rejected (one record, false).
 * The fixture fills a temporary folder with a page, an executable script and a subfolder, so file
 * addresses can point at each kind of entry. ShippedHelpPage reads the real help page that the
 * build places in the program files folder.
 */
#include "app/UrlOpener.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Records what reaches the desktop and answers as told.
struct FakeOpener {
    // answer is returned from every call; opened keeps every URL in call order.
    bool answer = true;
    QList<QUrl> opened;

    std::function<bool(const QUrl &)> function()
    {
        // Captures this, so the FakeOpener must outlive every call of the returned function.
        return [this](const QUrl &url) {
            opened << url;
            return answer;
        };
    }
};

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        WriteTestFile(path("page.html"), "<p>help</p>");
        WriteTestFile(path("run.sh"), "#!/bin/sh\n");
        // Owner read, write and execute make run.sh an executable regular file, which the opener
        // must refuse even though it exists.
        QFile::setPermissions(path("run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(temp.path()).mkdir(QStringLiteral("folder"));
    }

    QString path(const char *name) const { return temp.filePath(QString::fromUtf8(name)); }
    // fromLocalFile gives a file URL with an empty host, the only host form among the file cases
    // that is accepted.
    QString fileUrl(const char *name) const { return QUrl::fromLocalFile(path(name)).toString(); }

    QTemporaryDir temp;
};

TEST_F(UrlOpenerTest, OpensWebPagesMailAndLocalDocumentsOnly)
{
    // Accepted: http and https with a host, in any letter case, mailto with an address and no
    // attachment parameter, and file URLs naming an existing, non-executable regular file with no
    // host. Bare names, relative paths, the empty string, other schemes, folders, missing files
    // and file URLs with a host must fail.
    const struct {
        QString address;
        bool opened;
    } cases[] = {
        {QStringLiteral("https://velmoz.example.org/"), true},
        {QStringLiteral("http://velmoz.example.org/help/?page=1#top"), true},
        {QStringLiteral("HTTPS://VELMOZ.EXAMPLE.ORG/support/"), true},
        {QStringLiteral("mailto:support@velmoz.example.org"), true},
        {QStringLiteral("mailto:support@velmoz.example.org?subject=Hello"), true},
        {fileUrl("page.html"), true},
        // Mail programs that honour these send the named file along.
        {QStringLiteral("mailto:support@velmoz.example.org?attach=/etc/passwd"), false},
        {QStringLiteral("mailto:support@velmoz.example.org?subject=x&Attachment=%2Fetc%2Fpasswd"), false},
        {QStringLiteral("mailto:"), false},
        {QStringLiteral("http://"), false},
        {QStringLiteral("https:///help/"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("smb://server/share/page.html"), false},
        {QStringLiteral("ftp://velmoz.example.org/"), false},
        {QStringLiteral("data:text/html,<p>x</p>"), false},
        {QStringLiteral("velmoz"), false},
        {QStringLiteral("www.velmoz.example.org"), false},
        {QStringLiteral("help/index.html"), false},
        {QString(), false},
        {fileUrl("missing.html"), false},
        {fileUrl("folder"), false},
        {fileUrl("run.sh"), false},
        {QStringLiteral("file://server/share") + path("page.html"), false},
        {QStringLiteral("file://localhost") + path("page.html"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        FakeOpener opener;
        // A refused address must not reach the opener at all; an accepted one reaches it once,
        // unchanged.
        EXPECT_EQ(OpenExternalUrl(QUrl(c.address), opener.function()), c.opened);
        if (c.opened) {
            ASSERT_EQ(opener.opened.size(), 1);
            EXPECT_EQ(opener.opened.front(), QUrl(c.address));
        } else {
            EXPECT_TRUE(opener.opened.isEmpty());
        }
    }
}

TEST_F(UrlOpenerTest, ReportsTheOpenersFailure)
{
    FakeOpener opener;
    opener.answer = false;
    // The address is allowed, so it is passed on, and the opener's false becomes the function's
    // result.
    EXPECT_FALSE(OpenExternalUrl(QUrl(QStringLiteral("https://velmoz.example.org/")), opener.function()));
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST(HelpPageUrl, IsTheHelpFileOfTheProgramFolder)
{
    const struct {
        QString folder, file;
    } cases[] = {
        {QStringLiteral("/usr/share/velmoz-image-resizer/"),
         QStringLiteral("/usr/share/velmoz-image-resizer/help/index.html")},
        {QStringLiteral("/opt/velmoz"), QStringLiteral("/opt/velmoz/help/index.html")},
        {QStringLiteral("/home/ann/Bilder & Fotos/#1/é/"),
         QStringLiteral("/home/ann/Bilder & Fotos/#1/é/help/index.html")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // With or without a trailing slash the page is folder/help/index.html; spaces, &, # and
        // non-ASCII letters must stay part of the local path instead of being read as URL syntax,
        // where # would start a fragment.
        const QUrl url = HelpPageUrl(c.folder);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(url.toLocalFile(), c.file);
    }
}

// The page the program ships, where the build puts it beside the executable.
class ShippedHelpPage : public ::testing::Test {
protected:
    // The macro must end in a slash, since every path below it here is built by plain
    // concatenation.
    const QString programFolder = QStringLiteral(VELMOZ_PROGRAM_FILES_DIR);
    const QString page = programFolder + QStringLiteral("help/index.html");
};

TEST_F(ShippedHelpPage, OpensThroughTheOpener)
{
    FakeOpener opener;
    ASSERT_TRUE(QFile::exists(page)) << page.toStdString();
    EXPECT_TRUE(OpenExternalUrl(HelpPageUrl(programFolder), opener.function()));
    ASSERT_EQ(opener.opened.size(), 1);
    // Compared through absoluteFilePath, so an unnormalised program folder still matches the URL's
    // local path.
    EXPECT_EQ(opener.opened.front().toLocalFile(), QFileInfo(page).absoluteFilePath());
}

// The page must work offline: every resource it loads lies beside it, and every link within the
// page leads to a heading that exists. Read as XML, so an unclosed element fails too.
TEST_F(ShippedHelpPage, IsWellFormedAndNeedsNothingFromOutside)
{
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QByteArray html = file.readAll();

    // external matches a leading URI scheme such as https: or a protocol-relative //; cssUrl
    // captures the target of url( or @import, with or without quotes.
    const QRegularExpression external(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*:|//)"));
    const QRegularExpression cssUrl(QStringLiteral(R"((?:url\(|@import)\s*['"]?([^'");\s]+))"));
    QStringList resources, anchors, ids;
    QXmlStreamReader reader(html);
    int headings = 0;
    // True only while the reader is directly inside a style element: it is set at every start tag
    // and cleared at every end tag.
    bool inStyle = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString element = reader.name().toString().toLower();
            if (attributes.hasAttribute(QStringLiteral("id")))
                ids << attributes.value(QStringLiteral("id")).toString();
            // Every value of these attributes counts as a resource that must exist beside the
            // page.
            for (const char *name : {"src", "data", "srcset", "poster", "background"})
                if (attributes.hasAttribute(QString::fromLatin1(name)))
                    resources << attributes.value(QString::fromLatin1(name)).toString();
            // An a link starting with # becomes an anchor to check; other a links may leave the
            // page and are not checked, while href on any other element is a resource.
            const QString href = attributes.value(QStringLiteral("href")).toString();
            if (element == u"a" && href.startsWith(u'#'))
                anchors << href.mid(1);
            else if (!href.isEmpty() && element != u"a")
                resources << href;
            auto style = cssUrl.globalMatch(attributes.value(QStringLiteral("style")).toString());
            while (style.hasNext())
                resources << style.next().captured(1);
            inStyle = element == u"style";
            // Counts h1 to h9 start tags; the page needs more than one heading.
            if (element.size() == 2 && element.startsWith(u'h') && element[1].isDigit())
                ++headings;
        } else if (reader.isEndElement()) {
            inStyle = false;
        } else if (reader.isCharacters() && inStyle) {
            auto style = cssUrl.globalMatch(reader.text().toString());
            while (style.hasNext())
                resources << style.next().captured(1);
        }
    }
    // A reader error means the page is not well-formed XML and the collected lists are incomplete,
    // so nothing else is checked.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    EXPECT_GT(headings, 1);

    for (const QString &resource : resources) {
        SCOPED_TRACE(resource.toStdString());
        EXPECT_FALSE(external.match(resource).hasMatch());
        // Resources resolve against the help folder, the page's own location.
        EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("help/") + resource));
    }
    // Every in-page anchor must match an id attribute found anywhere in the document.
    for (const QString &anchor : anchors)
        EXPECT_TRUE(ids.contains(anchor)) << "#" << anchor.toStdString();
}

} // namespace
