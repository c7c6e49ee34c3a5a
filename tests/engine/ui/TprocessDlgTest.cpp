/*
 * Tests the progress dialog a run shows over its main window: titles, centring, clamping of the
 * gauge, painting without the event loop, and how stopping is handled. ProgressFixture shows an
 * owner window and makes a new dialog over it on each start(). Tests that call start() in a loop
 * delete each dialog themselves. BoxAnswerer polls for message boxes and answers them from a
 * queue, recording what each one showed. kCancelWays lists the three ways a user can ask to stop.
 * Stopping a conversion asks for confirmation, while stopping "Analysing..." or "Loading..." does
 * not.
 */
#include "engine/ui/TprocessDlg.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <deque>
#include <functional>

namespace {

// Answers every message box that is shown while it lives, from a queue, and remembers what each
// box showed. A box with no answer left is answered No, so that a test never hangs on it.
class BoxAnswerer {
public:
    // The timer polls every 5 ms from the start, so it also fires inside the modal loop of a
    // message box that is blocking the test.
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerShownBox(); });
        poll_.start(5);
    }

    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QWidget *owner;
        QColor window; // the skin's background, or the default one
    };
    std::vector<Seen> seen;

private:
    void answerShownBox()
    {
        // Handles at most one visible box per tick. The early return leaves any other box for
        // later ticks.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            // Recorded before clicking, because the click closes the box.
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget(),
                            box->palette().color(QPalette::Window)});
            // Once the queue is empty every further box is answered No.
            QMessageBox::StandardButton answer = QMessageBox::No;
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
            box->button(answer)->click();
            return;
        }
    }

    std::deque<QMessageBox::StandardButton> answers_;
    // A member, so polling stops when the answerer goes out of scope.
    QTimer poll_;
};

// The three ways a user asks the dialog to stop.
struct CancelWay {
    const char *name;
    std::function<void(TprocessDlg &)> press;
};

// Each entry asks the given dialog to stop in a different way: the Cancel button, the Escape key,
// or a close from the window system.
const CancelWay kCancelWays[] = {
    {"Cancel button", [](TprocessDlg &dialog) { dialog.btn_cancel->click(); }},
    {"Escape",
     [](TprocessDlg &dialog) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&dialog, &escape);
     }},
    {"window manager's close button",
     [](TprocessDlg &dialog) {
         // What the window system delivers; QCoreApplication::sendEvent would clear the mark.
         QCloseEvent close;
         QSpontaneKeyEvent::setSpontaneous(&close);
         // Calling event() directly hands the close event to the dialog's own handler with the
         // spontaneous mark still set.
         static_cast<QObject &>(dialog).event(&close);
     }},
};

// A main window with a progress dialog of five steps shown over it.
class ProgressFixture : public ::testing::Test {
protected:
    void start(const QString &title)
    {
        // A fixed owner geometry gives a known centre for the centring test.
        owner.setGeometry(200, 150, 800, 600);
        owner.show();
        dialog = new TprocessDlg(&owner);
        // Five steps, the given title and no skin file.
        dialog->InitDialog(5, title, QString());
        dialog->show();
        // Lets the dialog's show and positioning happen before the test goes on.
        QApplication::processEvents();
    }

    QWidget owner;
    TprocessDlg *dialog = nullptr; // owned by owner
};

TEST_F(ProgressFixture, TitlesCaptionLabelAndGauge)
{
    start(QStringLiteral("Analysing..."));
    for (const char *title : {"Loading...", "Converting..."}) {
        SCOPED_TRACE(title);
        // The cancel flag is set and the gauge advanced first, so the next InitDialog has to reset
        // both.
        dialog->SetCancelClick(true);
        dialog->ProgressBarStep(2);
        dialog->InitDialog(8, QString::fromLatin1(title), QString());
        EXPECT_EQ(dialog->windowTitle(), title);
        EXPECT_EQ(dialog->lbl_tip->text(), title);
        EXPECT_EQ(dialog->sg_progress->accessibleName(), title);
        EXPECT_EQ(dialog->sg_progress->minimum(), 0);
        EXPECT_EQ(dialog->sg_progress->maximum(), 8);
        EXPECT_EQ(dialog->sg_progress->value(), 0);
        EXPECT_EQ(dialog->sg_progress->text(), "0%");
        EXPECT_FALSE(dialog->IsCancel()) << "a new run starts uncancelled";
    }
    EXPECT_EQ(dialog->btn_cancel->text(), "Cancel");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), &owner);
}

TEST_F(ProgressFixture, IsCentredOnItsOwner)
{
    start(QStringLiteral("Converting..."));
    // A tolerance of one pixel allows for rounding when the sizes are odd.
    EXPECT_LE((dialog->geometry().center() - owner.geometry().center()).manhattanLength(), 1);
    // Initialised again for the next stage of a run, it comes back over its owner.
    owner.move(40, 30);
    dialog->InitDialog(5, QStringLiteral("Converting..."), QString());
    QApplication::processEvents();
    EXPECT_LE((dialog->geometry().center() - owner.geometry().center()).manhattanLength(), 1);
}

// With a maximum of 5, three single steps give 60%. Four steps of 2 would reach 8 but stop at 5.
// Lowering the maximum to 2 caps a value of 4 at 2, and 2 of 8 reads 25%.
TEST_F(ProgressFixture, GaugeStopsAtItsEnds)
{
    const struct {
        const char *name;
        std::function<void(TprocessDlg &)> run;
        int value;
        const char *text;
    } cases[] = {
        {"three of five steps",
         [](TprocessDlg &d) {
             for (int i = 0; i < 3; ++i)
                 d.ProgressBarStep(1);
         },
         3, "60%"},
        {"steps beyond the end stop there",
         [](TprocessDlg &d) {
             for (int i = 0; i < 4; ++i)
                 d.ProgressBarStep(2);
         },
         5, "100%"},
        {"a value beyond the end", [](TprocessDlg &d) { d.SetProgressValue(9); }, 5, "100%"},
        {"a value below the start", [](TprocessDlg &d) { d.SetProgressValue(-3); }, 0, "0%"},
        {"a lower maximum keeps the value, capped",
         [](TprocessDlg &d) {
             d.SetProgressValue(4);
             d.SetProgressMaxValue(2);
         },
         2, "100%"},
        {"a higher maximum keeps the value",
         [](TprocessDlg &d) {
             d.ProgressBarStep(2);
             d.SetProgressMaxValue(8);
         },
         2, "25%"},
    };
    start(QStringLiteral("Converting..."));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // InitDialog resets the maximum to 5 and the value to 0 between cases.
        dialog->InitDialog(5, QStringLiteral("Converting..."), QString());
        c.run(*dialog);
        EXPECT_EQ(dialog->sg_progress->value(), c.value);
        EXPECT_EQ(dialog->sg_progress->text(), c.text);
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Counts paint events and returns false, so each paint still reaches the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(ProgressFixture, RepaintsAtOnceWithoutTheEventLoop)
{
    start(QStringLiteral("Converting..."));
    // A step too small to change the per cent text, which QProgressBar would only schedule.
    dialog->SetProgressMaxValue(1000);
    QApplication::processEvents();
    PaintCounter label(dialog->lbl_tip), gauge(dialog->sg_progress);
    // No processEvents runs between the step and the checks, so the paints must happen during the
    // call itself.
    dialog->ProgressBarStep(1);
    EXPECT_GE(label.paints, 1);
    EXPECT_GE(gauge.paints, 1);
    const int gaugePaints = gauge.paints;
    dialog->SetProgressValue(2);
    EXPECT_GT(gauge.paints, gaugePaints);
}

TEST_F(ProgressFixture, StoppingAConversionIsConfirmed)
{
    using Answers = std::deque<QMessageBox::StandardButton>;
    const struct {
        const char *name;
        Answers answers;
        bool cancel;
    } cases[] = {
        {"No keeps the job and the dialog", {QMessageBox::No}, false},
        {"Yes ends the job", {QMessageBox::Yes}, true},
        {"a second Cancel asks again", {QMessageBox::No, QMessageBox::Yes}, true},
        {"a No after a Yes leaves the Yes", {QMessageBox::Yes, QMessageBox::No}, true},
    };
    // Each of the three ways is combined with each answer sequence, with a new dialog each time.
    for (const CancelWay &way : kCancelWays) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            start(QStringLiteral("Converting..."));
            BoxAnswerer answerer(c.answers);
            // One press per queued answer, so each Cancel meets exactly one box.
            for (size_t i = 0; i < c.answers.size(); ++i) {
                // Once hidden after a Yes, the dialog can still be asked through its slot.
                if (dialog->isVisible())
                    way.press(*dialog);
                else
                    dialog->btn_cancelClick();
            }
            ASSERT_EQ(answerer.seen.size(), c.answers.size()) << "one question per Cancel";
            for (const BoxAnswerer::Seen &box : answerer.seen) {
                EXPECT_EQ(box.text, "Are you sure you want to stop converting?");
                EXPECT_EQ(box.caption, QGuiApplication::applicationDisplayName());
                EXPECT_EQ(box.icon, QMessageBox::Question);
                EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
                EXPECT_EQ(box.owner, &owner);
            }
            EXPECT_EQ(dialog->IsCancel(), c.cancel);
            EXPECT_EQ(dialog->isVisible(), !c.cancel);
            // After a final Yes, activation returns to the owner once the pending events have run.
            if (c.answers.back() == QMessageBox::Yes) {
                QApplication::processEvents();
                EXPECT_EQ(QApplication::activeWindow(), &owner) << "the owner has the focus back";
            }
            // Deleted here because the next start() makes a new dialog, and the owner would
            // otherwise keep every earlier one.
            delete dialog;
        }
    }
}

// With these titles, stopping sets the cancel flag at once. The dialog stays open, with no
// question asked.
TEST_F(ProgressFixture, StoppingTheAddingOfImagesIsNotQuestioned)
{
    for (const CancelWay &way : kCancelWays) {
        for (const char *title : {"Analysing...", "Loading..."}) {
            SCOPED_TRACE(std::string(way.name) + ": " + title);
            start(QString::fromLatin1(title));
            BoxAnswerer answerer({});
            way.press(*dialog);
            EXPECT_TRUE(answerer.seen.empty());
            EXPECT_TRUE(dialog->IsCancel());
            EXPECT_TRUE(dialog->isVisible()) << "the run ends the dialog when it stops";
            delete dialog;
        }
    }
}

TEST_F(ProgressFixture, TheQuestionWearsTheSkinOfTheDialog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString skin = folder.filePath(QStringLiteral("dark.ini"));
    // A skin that only sets the window background.
    WriteTestFile(skin, "[Skin]\nName=Dark\n[Palette]\nWindow=#202124\n");
    start(QStringLiteral("Converting..."));
    // The skin path given to InitDialog is applied to the dialog.
    dialog->InitDialog(5, QStringLiteral("Converting..."), skin);
    // Initialised again without a skin file, as a run moves on to its next stage: the skin stays.
    dialog->InitDialog(5, QStringLiteral("Converting..."), QString());
    BoxAnswerer answerer({QMessageBox::No});
    dialog->btn_cancel->click();
    // The No keeps the dialog open, so its palette can still be read.
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(0x20, 0x21, 0x24));
    // The question box must show the same background as the dialog.
    EXPECT_EQ(answerer.seen.front().window, QColor(0x20, 0x21, 0x24));
}

// close() from code is not a user's request, so it asks nothing and does not set the cancel flag,
// even though a Yes is queued.
TEST_F(ProgressFixture, ClosedByItsRunItAsksNothing)
{
    start(QStringLiteral("Converting..."));
    BoxAnswerer answerer({QMessageBox::Yes});
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_FALSE(dialog->IsCancel());
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
