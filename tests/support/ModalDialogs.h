#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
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
