#pragma once

#include "app/QtPrompts.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <optional>

// The names of the dialogs the showcase shows, in its order.
QStringList ShowcaseDialogs();

// A small window with a button per dialog of the window, each shown with sample contents and the
// skin given; the answer of the last one shows below the buttons.
class DialogShowcase : public QWidget {
    Q_OBJECT
public:
    explicit DialogShowcase(const QString &skinName, QWidget *parent = nullptr);

    // Shows the named dialog and returns its answer as text; nothing for an unknown name.
    std::optional<QString> run(const QString &dialog);

private:
    QString showProgress();

    QtPrompts prompts_;
    QLabel *answer_;
};
