// What the three conversion dialogs have in common: a caption, a client size at the default font
// that grows when the font needs more, a default button, their named controls with accessible
// names, which title-bar buttons they offer, and the skin the caller names.
#include "engine/ui/TSameNameMsgDlg.h"
#include "engine/ui/TconvertCompletedDlg.h"
#include "engine/ui/TprocessDlg.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// One row per dialog: make builds it for a skin path, and the other fields are what the tests
// expect of it; closeButton says whether the title bar offers a close button.
struct DialogCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>(const QString &skinName)> make;
    QString caption;
    QSize clientSize;
    const char *defaultButton; // objectName; nullptr: none
    bool closeButton;
    QStringList controls; // objectNames
};

// clientSize is the exact size expected at the default font.
const DialogCase kDialogs[] = {
    {"progress",
     [](const QString &skinName) {
         auto dialog = std::make_unique<TprocessDlg>();
         dialog->InitDialog(3, QStringLiteral("Converting..."), skinName);
         return std::unique_ptr<QDialog>(std::move(dialog));
     },
     QStringLiteral("Converting..."),
     {421, 99},
     nullptr,
     false,
     {"lbl_tip", "sg_progress", "btn_cancel"}},
    {"name conflict",
     [](const QString &skinName) {
         auto dialog = std::make_unique<TSameNameMsgDlg>();
         dialog->Initialize(skinName, QStringLiteral("The file already exists"), true);
         dialog->SetFileName(QStringLiteral("/pictures/beach.jpg"));
         return std::unique_ptr<QDialog>(std::move(dialog));
     },
     QStringLiteral("Such A File Already Exists"),
     {445, 106},
     "btn_Rename",
     false,
     {"lbl_tip", "lbl_fileName", "cb_applytoall", "btn_Rename", "btn_Overwrite", "btn_Skip", "btn_Cancel"}},
    {"conversion completed",
     [](const QString &skinName) {
         auto dialog = std::make_unique<TconvertCompletedDlg>();
         dialog->Initialize(skinName, QStringLiteral("3/4 image(s) are converted."));
         return std::unique_ptr<QDialog>(std::move(dialog));
     },
     QStringLiteral("Convertion Is Completed"),
     {340, 130},
     "btn_yes",
     true,
     {"lbl_info", "lbl_tip", "cb_alwysShow", "btn_yes", "btn_no"}},
};

// Returns what a button or label shows; '&' marks a mnemonic in button text and is dropped so the
// text compares with the accessible name. Other widgets give an empty string, which callers skip.
QString shownText(const QWidget *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text().remove(u'&');
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    return QString();
}

// The application font, made larger for the life of one test and restored after it.
class LargerFont {
public:
    // Scales the current point size and installs it application-wide; the destructor restores the
    // saved font, so the change lasts only as long as this object.
    explicit LargerFont(qreal factor) : saved_(QApplication::font())
    {
        QFont larger = saved_;
        larger.setPointSizeF(saved_.pointSizeF() * factor);
        QApplication::setFont(larger);
    }
    ~LargerFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

TEST(ConversionDialogs, HaveTheirCaptionSizeAndControls)
{
    for (const DialogCase &c : kDialogs) {
        SCOPED_TRACE(c.name);
        // Shown before the size is read, so the expected size is that of the shown dialog.
        const std::unique_ptr<QDialog> dialog = c.make(QString());
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->accessibleName(), c.caption);
        // On a mismatch the message gives the layout's minimum size hint, the size the controls
        // need.
        EXPECT_EQ(dialog->size(), c.clientSize) << "the layout needs " << dialog->minimumSizeHint().width() << " x "
                                                << dialog->minimumSizeHint().height();
        for (const QString &name : c.controls)
            EXPECT_NE(dialog->findChild<QWidget *>(name), nullptr) << name.toStdString();

        QStringList defaults;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isDefault())
                defaults << button->objectName();
        // Exactly the one named default button, or none at all for the progress dialog.
        EXPECT_EQ(defaults, c.defaultButton ? QStringList{c.defaultButton} : QStringList{});

        const Qt::WindowFlags flags = dialog->windowFlags();
        // A close button is offered when its hint is set, or when CustomizeWindowHint is absent,
        // in which case Qt keeps the standard title-bar buttons.
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint) || !flags.testFlag(Qt::CustomizeWindowHint), c.closeButton);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    }
}

TEST(ConversionDialogs, EveryControlHasAnAccessibleName)
{
    for (const DialogCase &c : kDialogs) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make(QString());
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_FALSE(control->accessibleName().isEmpty());
            // Buttons must also be named by their visible text.
            if (qobject_cast<QAbstractButton *>(control)) {
                EXPECT_EQ(control->accessibleName(), shownText(control));
            }
        }
    }
}

TEST(ConversionDialogs, GrowToWhatALargerFontNeeds)
{
    // Two and a half times the default size for every dialog in this test, restored when font goes
    // out of scope.
    const LargerFont font(2.5);
    for (const DialogCase &c : kDialogs) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make(QString());
        dialog->show();
        const QSize needed = dialog->minimumSizeHint();
        EXPECT_GE(dialog->width(), needed.width());
        EXPECT_GE(dialog->height(), needed.height());
        EXPECT_GE(dialog->width(), c.clientSize.width());
        EXPECT_GE(dialog->height(), c.clientSize.height());
        // Height must strictly grow, while width need only not fall below the default.
        EXPECT_GT(dialog->height(), c.clientSize.height()) << "a font two and a half times as large needs more room";
        for (const QString &name : c.controls) {
            const auto *control = dialog->findChild<QWidget *>(name);
            ASSERT_NE(control, nullptr);
            const QString text = shownText(control);
            // Empty and multi-line texts are skipped, since a single-line advance does not measure
            // them; the one pixel of slack allows for rounding.
            if (text.isEmpty() || text.contains(u'\n'))
                continue;
            EXPECT_GE(control->contentsRect().width(), control->fontMetrics().horizontalAdvance(text) - 1)
                << name.toStdString() << " cuts its text";
        }
    }
}

TEST(ConversionDialogs, TakeTheSkinTheCallerNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString skin = folder.filePath(QStringLiteral("dark.ini"));
    // A minimal skin whose palette sets Window to #202124, the colour each dialog is checked for.
    WriteTestFile(skin, "[Skin]\nName=Dark\n[Palette]\nWindow=#202124\n");
    for (const DialogCase &c : kDialogs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make(skin)->palette().color(QPalette::Window), QColor(0x20, 0x21, 0x24));
        // A skin path that does not exist must not produce that colour.
        EXPECT_NE(c.make(folder.filePath(QStringLiteral("missing.ini")))->palette().color(QPalette::Window),
                  QColor(0x20, 0x21, 0x24));
    }
}

} // namespace
