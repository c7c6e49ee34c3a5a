#pragma once

#include "engine/UserPrompts.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// A scripted stand-in for the user: records every message and dialog in order and answers from
// queues (OK for messages and Cancel for conflicts once a queue runs dry).
class FakePrompts : public UserPrompts {
public:
    struct Message {
        MessageId id;
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct Conflict {
        NameConflict kind;
        QString tip;
        QString fileName;
        bool showApplyToAll;
    };

    // The progress dialog: every step recorded; Cancel is pressed once `cancelAfterSteps` steps
    // were made, or at the `cancelAtEvent`-th processEvents() call (-1: never).
    int progressCount = -1;
    std::optional<ProgressKind> progressKind;
    int steps = 0;
    int events = 0;
    int cancelAfterSteps = -1;
    int cancelAtEvent = -1;
    bool cancelled = false;
    bool progressOpen = false;

    QList<MessageButton> messageAnswers;
    QList<ConflictChoice> conflictAnswers;
    QList<Message> messages;
    QList<Conflict> conflicts;
    QStringList failures; // "file: reason" of every report without a message box
    QStringList salvages;
    QStringList rejectedExisting, rejectedInvalid; // what the rejected-images dialog listed
    // Runs at every processEvents() call with its number, counted from 1: a place to change the
    // world in the middle of a job.
    std::function<void(int event)> onEvent;

    MessageButton showMessage(MessageId id, const QString &text, const QString &caption, MessageIcon icon,
                              MessageButtons buttons) override
    {
        messages.append({id, text, caption, icon, buttons});
        return messageAnswers.isEmpty() ? MessageButton::OK : messageAnswers.takeFirst();
    }

    ConflictChoice askNameConflict(NameConflict kind, const QString &tip, const QString &fileName,
                                   bool showApplyToAll) override
    {
        conflicts.append({kind, tip, fileName, showApplyToAll});
        return conflictAnswers.isEmpty() ? ConflictChoice{} : conflictAnswers.takeFirst();
    }

    void showProgress(int count, ProgressKind kind) override
    {
        progressCount = count;
        progressKind = kind;
        progressOpen = true;
    }
    void setProgressMaximum(int count) override { progressCount = count; }
    void stepProgress(int increment) override
    {
        steps += increment;
        if (cancelAfterSteps >= 0 && steps >= cancelAfterSteps)
            cancelled = true;
    }
    bool isCancel() override { return cancelled; }
    void closeProgress() override { progressOpen = false; }
    void processEvents() override
    {
        ++events;
        if (cancelAtEvent >= 0 && events >= cancelAtEvent)
            cancelled = true;
        if (onEvent)
            onEvent(events);
    }
    void showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles) override
    {
        rejectedExisting << existFiles;
        rejectedInvalid << invalidFiles;
    }
    void reportFailure(const QString &file, const QString &reason) override
    {
        failures << file + QStringLiteral(": ") + reason;
    }
    void reportSalvage(const QString &file, const QString &warning) override
    {
        salvages << file + QStringLiteral(": ") + warning;
    }
};
