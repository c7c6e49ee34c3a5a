#include "app/ConvertPanel.h"
#include "app/FormatBar.h"
#include "app/ImageListPanel.h"
#include "app/ImageListView.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "app/WindowSettings.h"
#include "engine/ui/TconvertCompletedDlg.h"

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The widget with the keyboard focus: the window's focus widget (without a display the window
// may never become the active one, but it keeps its focus child all the same).
QWidget *focused()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal() && window->focusWidget())
            return window->focusWidget();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->focusWidget())
            return window->focusWidget();
    return nullptr;
}

// Keys as the keyboard sends them: to whichever widget has the focus.
void key(int code, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(focused() ? focused() : target, &release);
    QApplication::processEvents();
}

void type(const QString &text)
{
    for (const QChar c : text)
        key(0, QString(c));
}

// Tabs until `target` (or the widget it delegates its focus to) has the focus; fails when a whole
// round of the window's focus chain never reaches it.
void tabTo(QWidget *target)
{
    for (int presses = 0; presses < 200; ++presses) {
        QWidget *focus = focused();
        if (focus == target || (focus && target->isAncestorOf(focus) && target->focusProxy() == focus))
            return;
        key(Qt::Key_Tab);
    }
    FAIL() << "Tab never reaches " << target->objectName().toStdString();
}

// The order in which Tab visits the window's controls, one round.
QList<QWidget *> tabRound(QWidget *start)
{
    QList<QWidget *> seen;
    start->setFocus();
    QApplication::processEvents();
    for (int presses = 0; presses < 200; ++presses) {
        QWidget *focus = focused();
        if (seen.contains(focus))
            break;
        seen << focus;
        key(Qt::Key_Tab);
    }
    return seen;
}

class KeyboardFlowTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(SettingsFolder(QStringLiteral("Velmoz Image Resizer"))).removeRecursively(); }
    QTemporaryDir temp;
};

TEST_F(KeyboardFlowTest, TheWholeConvertFlowWorksWithTheKeyboardAlone)
{
    QStringList photos;
    for (int i = 0; i < 2; ++i) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        photos << temp.filePath(QStringLiteral("p%1.jpg").arg(i));
        ASSERT_TRUE(image.save(photos.last(), "JPEG"));
    }
    TmainForm window(MainFormOptions{QStringLiteral(VELMOZ_PROGRAM_FILES_DIR), QString(),
                                     QStringLiteral(VELMOZ_PROFILE_LIBRARY)});
    window.imageList->selectImageFiles = [&] { return photos; };
    window.show();
    window.activateWindow();
    for (int i = 0; i < 20 && !window.isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    window.convertPanel->Button_Convert->setFocus();
    QApplication::processEvents();

    tabTo(window.imageList->Button_Add);
    key(Qt::Key_Space, QStringLiteral(" "));
    ASSERT_EQ(window.imageModel.count(), 2);
    // Without a window manager nothing hands the window its activation back once the progress
    // dialog has gone; a desktop does, and the focus returns to where it was.
    window.activateWindow();
    window.imageList->Button_Add->setFocus();
    QApplication::processEvents();

    // Tab enters the format buttons at the one that is down; the arrows move between them.
    tabTo(window.tlbFormat->formatButton(ifJpg));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(window.format, ifPng);

    tabTo(window.gp_resize->cb_originalSize);
    key(Qt::Key_Space, QStringLiteral(" "));
    ASSERT_FALSE(window.gp_resize->cb_originalSize->isChecked());
    for (QSpinBox *side : {window.gp_resize->edt_resizeW, window.gp_resize->edt_resizeH}) {
        tabTo(side);
        key(Qt::Key_A, QString(), Qt::ControlModifier);
        type(side == window.gp_resize->edt_resizeW ? QStringLiteral("200") : QStringLiteral("100"));
    }

    const QString out = temp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    tabTo(window.convertPanel->Edit_Dir);
    key(Qt::Key_A, QString(), Qt::ControlModifier);
    type(out);

    tabTo(window.convertPanel->Button_Convert);
    WhenShown<TconvertCompletedDlg>([](TconvertCompletedDlg &dialog) {
        // Escape answers No.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    key(Qt::Key_Space, QStringLiteral(" "));

    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written, QStringList({"p0.png", "p1.png"}));
    const QImage first(out + QStringLiteral("/p0.png"));
    EXPECT_LE(first.width(), 200);
    EXPECT_LE(first.height(), 100);
    EXPECT_TRUE(first.width() >= 133 || first.height() >= 99) << first.width() << "x" << first.height();
}

TEST_F(KeyboardFlowTest, TabFollowsTheLayout)
{
    TmainForm window(MainFormOptions{QStringLiteral(VELMOZ_PROGRAM_FILES_DIR), QString(),
                                     QStringLiteral(VELMOZ_PROFILE_LIBRARY)});
    window.show();
    window.activateWindow();
    for (int i = 0; i < 20 && !window.isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QList<QWidget *> round = tabRound(window.cbb_profileList);
    const QList<QWidget *> landmarks = {window.cbb_profileList,          window.tlbFormat->formatButton(ifJpg),
                                        window.imageList->Button_Add,    window.imageList->iem,
                                        window.gp_resize->cb_originalSize, window.convertPanel->Edit_Dir,
                                        window.convertPanel->Button_Browse, window.convertPanel->Button_Convert};
    qsizetype last = -1;
    for (QWidget *landmark : landmarks) {
        qsizetype at = round.indexOf(landmark);
        if (at < 0 && landmark->focusProxy())
            at = round.indexOf(landmark->focusProxy());
        EXPECT_GT(at, last) << landmark->objectName().toStdString() << " comes out of order or not at all";
        last = std::max(last, at);
    }
}

} // namespace
