#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QDeadlineTimer>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog of type Dialog once it is shown: `act` runs inside the dialog's
// own event loop, where a test presses its buttons. Gives up (and leaves the dialog to the test's
// timeout) after a few seconds without one.
template <typename Dialog>
void WhenShown(std::function<void(Dialog &)> act)
{
    auto *poll = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act), deadline] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<Dialog *>(widget);
            if (dialog && dialog->isVisible()) {
                poll->deleteLater();
                poll->stop();
                act(*dialog);
                return;
            }
        }
        if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(5);
}

// Answers every message box shown while it lives, as a user would: the boxes' texts are recorded
// in order, and each box is answered with the next button caption of `answers` ("Yes", "No",
// "OK" ...), or with its way out (Escape) once they run out.
class MessageBoxScript {
public:
    explicit MessageBoxScript(QStringList answers = {})
        : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || answered_.contains(box))
                    continue;
                answered_ << box;
                texts << box->text();
                const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text().remove(u'&') == answer) {
                        button->click();
                        return;
                    }
                }
                box->reject();
            }
        });
        poll_.start(5);
    }

    QStringList texts;

private:
    QStringList answers_;
    QList<QPointer<QMessageBox>> answered_;
    QTimer poll_;
};
