#pragma once

#include "app/QtPrompts.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

// The names of the dialogs the showcase shows, in its order.
QStringList ShowcaseDialogs();

// Shows each dialog of the window on its own, with sample contents and the skin given.
class DialogShowcase {
    Q_DECLARE_TR_FUNCTIONS(DialogShowcase)
public:
    explicit DialogShowcase(const QString &skinName);

    // Shows the named dialog and returns its answer as text; nothing for an unknown name.
    std::optional<QString> run(const QString &dialog);

private:
    QString showProgress();

    QtPrompts prompts_;
};
