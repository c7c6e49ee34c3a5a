/*
 * Tests the about dialog through its public widgets. Each test builds a TFormAboutDlg, fills it
 * with Initialize from a TProgramInfo and a skin path that may be empty, then reads labels,
 * buttons, palette and icon back. The fixture replaces the dialog's openUrl callback with a lambda
 * that records each address in opened and answers with openSucceeds, so link tests never reach the
 * real desktop. Link clicks are simulated by emitting linkActivated or by clicking the picture
 * button. MessageBoxScript collects the text of any message box raised meanwhile.
 */
#include "app/TFormAboutDlg.h"

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Every field is set and distinct, so a test can tell which label shows which value; the support
// address carries a query with & so link escaping is exercised.
TProgramInfo sampleInfo()
{
    TProgramInfo info;
    info.AppName = QStringLiteral("Velmoz Image Resizer");
    info.VersionInfo = QStringLiteral("1.0");
    info.VersionBuild = QStringLiteral("15");
    info.AppCopyright = QStringLiteral("Copyright (C) 2026 The Velmoz Image Resizer developers");
    info.AppPublisherURL = QStringLiteral("https://velmoz.example.org/");
    info.AppSupportURL = QStringLiteral("https://velmoz.example.org/support/?topic=about&lang=en");
    return info;
}

// What a link label shows on the screen.
QString shownText(const QLabel *label)
{
    // Parsing the label's rich text through QTextDocument resolves entities and drops tags, giving
    // the characters a user sees; a URL with & or quotes then equals the raw string only if the
    // dialog escaped it in its markup.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class AboutDialogTest : public ::testing::Test {
protected:
    // The dialog as the window makes it, with a fake desktop that records what it was asked to
    // open.
    std::unique_ptr<TFormAboutDlg> makeDialog(const TProgramInfo &info)
    {
        auto dialog = std::make_unique<TFormAboutDlg>();
        // The lambda captures this, so the dialog must not outlive the fixture; it records the URL
        // before answering, so a failing answer still leaves a record.
        dialog->openUrl = [this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        };
        // An empty skin path means no skin file, and Initialize must still succeed with valid
        // program data.
        EXPECT_TRUE(dialog->Initialize(&info, QString()));
        return dialog;
    }

    // gtest builds a fresh fixture for each TEST_F, so these start empty and true in every test;
    // tests that open several links clear opened themselves.
    QList<QUrl> opened;
    bool openSucceeds = true;
};

TEST_F(AboutDialogTest, RefusesToStartWithoutProgramData)
{
    TFormAboutDlg dialog;
    // A null info makes Initialize fail but leaves a usable dialog with the generic title and
    // blank labels.
    EXPECT_FALSE(dialog.Initialize(nullptr, QString()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(dialog.lbl_programName->text().isEmpty());
}

TEST_F(AboutDialogTest, ShowsTheProgramData)
{
    const auto dialog = makeDialog(sampleInfo());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Velmoz Image Resizer"));
    EXPECT_EQ(dialog->lbl_programName->text(), QStringLiteral("Velmoz Image Resizer"));
    // Version and build are joined with no space before the parenthesis: 1.0 and 15 give Version
    // 1.0(Build 15).
    EXPECT_EQ(dialog->lbl_version->text(), QStringLiteral("Version 1.0(Build 15)"));
    EXPECT_EQ(dialog->lbl_copyright->text(), QStringLiteral("Copyright (C) 2026 The Velmoz Image Resizer developers"));
    EXPECT_EQ(dialog->lbl_homepageCaption->text(), QStringLiteral("Homepage"));
    EXPECT_EQ(dialog->lbl_supportCaption->text(), QStringLiteral("Support"));
    EXPECT_EQ(shownText(dialog->lbl_homepage), QStringLiteral("https://velmoz.example.org/"));
    EXPECT_EQ(shownText(dialog->lbl_support),
              QStringLiteral("https://velmoz.example.org/support/?topic=about&lang=en"));
    EXPECT_EQ(dialog->btn_ok->text(), QStringLiteral("OK"));
    // A screen reader can name everything the dialog shows.
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        // Names the failing child by objectName, so a widget without an accessible name shows up
        // in the failure output.
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_FALSE(child->accessibleName().isEmpty());
    }
}

// The program data is text: markup in it is shown as written, not obeyed.
TEST_F(AboutDialogTest, ShowsMarkupInTheProgramDataAsText)
{
    TProgramInfo info = sampleInfo();
    info.AppName = QStringLiteral("<b>Velmoz</b>");
    info.AppCopyright = QStringLiteral("(C) Ann & Bob <ann@example.org>");
    info.AppPublisherURL = QStringLiteral("https://velmoz.example.org/\"><img src=x>");
    const auto dialog = makeDialog(info);
    // Plain text format keeps the angle brackets and & of these values literal instead of parsing
    // them as markup.
    EXPECT_EQ(dialog->lbl_programName->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->lbl_copyright->textFormat(), Qt::PlainText);
    // The quote and img tag in the address must come back verbatim after HTML parsing, which
    // requires the dialog to escape the address inside the link markup.
    EXPECT_EQ(shownText(dialog->lbl_homepage), info.AppPublisherURL);
}

TEST_F(AboutDialogTest, EachLinkOpensItsAddress)
{
    const TProgramInfo info = sampleInfo();
    const auto dialog = makeDialog(info);
    // Each case pairs a way to trigger a link with the address it must open; the picture button
    // opens the publisher address, like the homepage label.
    const struct {
        const char *link;
        std::function<void()> click;
        QString address;
    } cases[] = {
        {"home page label", [&] { emit dialog->lbl_homepage->linkActivated(info.AppPublisherURL); },
         info.AppPublisherURL},
        {"support label", [&] { emit dialog->lbl_support->linkActivated(info.AppSupportURL); }, info.AppSupportURL},
        {"program picture", [&] { dialog->img_program->click(); }, info.AppPublisherURL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        // A fresh script per case collects message boxes; an empty texts list shows that a
        // successful open raises no box.
        MessageBoxScript boxes;
        c.click();
        // ASSERT stops the case before front() is read on an empty list.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front(), QUrl(c.address));
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TEST_F(AboutDialogTest, SaysWhenAnAddressCannotBeOpened)
{
    TProgramInfo info = sampleInfo();
    // OpenExternalUrl refuses a javascript scheme, so the second block covers a refusal before the
    // opener, not a failing opener.
    info.AppSupportURL = QStringLiteral("javascript:alert(1)");
    const auto dialog = makeDialog(info);

    {
        SCOPED_TRACE("the desktop fails");
        // The opener is reached but answers false; the dialog reports the address right after the
        // Can't open URL: prefix, with no space.
        openSucceeds = false;
        MessageBoxScript boxes({QStringLiteral("OK")});
        emit dialog->lbl_homepage->linkActivated(info.AppPublisherURL);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Can't open URL:https://velmoz.example.org/")});
    }
    {
        SCOPED_TRACE("an address that is never opened");
        opened.clear();
        MessageBoxScript boxes({QStringLiteral("OK")});
        emit dialog->lbl_support->linkActivated(info.AppSupportURL);
        // Nothing reaches the opener, yet the same message appears, so the user gets one kind of
        // text for both failures.
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Can't open URL:javascript:alert(1)")});
    }
}

TEST_F(AboutDialogTest, OkClosesIt)
{
    const auto dialog = makeDialog(sampleInfo());
    dialog->show();
    dialog->btn_ok->click();
    EXPECT_FALSE(dialog->isVisible());
    // OK accepts the dialog rather than rejecting it.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(AboutDialogTest, TakesTheSkin)
{
    TFormAboutDlg dialog;
    const TProgramInfo info = sampleInfo();
    // The program files folder macro is a string literal, joined at compile time with the relative
    // skin path.
    ASSERT_TRUE(dialog.Initialize(&info, QStringLiteral(VELMOZ_PROGRAM_FILES_DIR "skin/Graphite.ini")));
    EXPECT_FALSE(dialog.styleSheet().isEmpty());
}

// A label's markup would take its link colour from the application, which on a dark skin is a
// dark blue on dark grey.
TEST_F(AboutDialogTest, LinksTakeTheSkinsLinkColour)
{
    TFormAboutDlg dialog;
    const TProgramInfo info = sampleInfo();
    ASSERT_TRUE(dialog.Initialize(&info, QStringLiteral(VELMOZ_PROGRAM_FILES_DIR "skin/Graphite.ini")));
    // Showing the dialog lets the skin's palette take effect before it is read and before the
    // labels are grabbed.
    dialog.show();
    const QColor link = dialog.palette().color(QPalette::Link);
    // If the skin's link colour matched the application's, counting pixels could not tell which
    // one was used, so the test stops here.
    ASSERT_NE(link, QApplication::palette().color(QPalette::Link));
    for (QLabel *label : {dialog.lbl_homepage, dialog.lbl_support}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Converting to RGB32 gives pixel() one opaque format to compare exactly against the link
        // colour; blended edge pixels of the text do not match and are not counted.
        const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int linkPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                linkPixels += QColor(shown.pixel(x, y)) == link;
        // The underline alone is as wide as the address.
        EXPECT_GT(linkPixels, label->fontMetrics().horizontalAdvance(shownText(label)) / 2);
    }
}

// The picture is drawn for the screen's resolution, not enlarged from a small one.
TEST_F(AboutDialogTest, PictureIsSharpAtTwiceTheScale)
{
    TFormAboutDlg dialog;
    EXPECT_EQ(dialog.img_program->iconSize(), QSize(64, 64));
    // Asking for 64 by 64 at device pixel ratio 2 must give 128 by 128 device pixels whose logical
    // size is still 64 by 64.
    const QPixmap picture = dialog.img_program->icon().pixmap(QSize(64, 64), 2.0);
    EXPECT_EQ(picture.size(), QSize(128, 128));
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(64, 64));
}

} // namespace
