#pragma once

#include "engine/UserPrompts.h"

#include <QList>
#include <QStringList>

// A scripted stand-in for the user: records every message and dialog in order and answers from
// queues (OK for messages and Cancel for conflicts once a queue runs dry).
class FakePrompts : public UserPrompts {
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct Conflict {
        QString tip;
        QString fileName;
        bool showApplyToAll;
    };

    QList<MessageButton> messageAnswers;
    QList<ConflictChoice> conflictAnswers;
    QList<Message> messages;
    QList<Conflict> conflicts;

    MessageButton showMessage(const QString &text, const QString &caption, MessageIcon icon,
                              MessageButtons buttons) override
    {
        messages.append({text, caption, icon, buttons});
        return messageAnswers.isEmpty() ? MessageButton::OK : messageAnswers.takeFirst();
    }

    ConflictChoice askNameConflict(const QString &tip, const QString &fileName, bool showApplyToAll) override
    {
        conflicts.append({tip, fileName, showApplyToAll});
        return conflictAnswers.isEmpty() ? ConflictChoice{} : conflictAnswers.takeFirst();
    }
};
