#pragma once

#include "engine/OutputNaming.h"

#include <QObject>

#include <functional>

class TmainForm;

// The convert panel's commands: Convert runs the job the window's panels describe, "Browse..."
// picks the destination folder, "Open" shows it in the desktop's file manager.
class ConvertCommand : public QObject {
    Q_OBJECT
public:
    explicit ConvertCommand(TmainForm &window);

    // The clock the rename rule reads; tests fix it.
    LocalClock clock = [] { return QDateTime::currentDateTime(); };
    // The folder picker on the folder given (updated on OK); tests choose without a dialog.
    std::function<bool(QString &folder)> selectFolder;

    // The folder a job writes to for the destination box's text: the one path that the checks,
    // the job and the history all use.
    QString destinationFolder() const;

public slots:
    void ConvertClick();
    void SelectFolderClick();
    void OpenDesFolderClick();

private:
    // False, after telling the user, when the destination cannot be used or was not created.
    bool checkDestination(const QString &folder);
    void reportCompletion(qint32 converted, qint32 total);

    TmainForm &window_;
};
