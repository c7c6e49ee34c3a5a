#pragma once

#include <QFrame>
#include <QStringList>

class QComboBox;
class QPushButton;

// The convert panel at the foot of the main window: the destination folder box `Edit_Dir` with
// the folders converted to lately, "Browse...", "Open" and "Convert". The commands behind the
// buttons belong to the window (ConvertCommand); the panel keeps the box and its history.
class ConvertPanel : public QFrame {
    Q_OBJECT
public:
    explicit ConvertPanel(QWidget *parent = nullptr);

    QString destination() const;
    void setDestination(const QString &folder);
    // The remembered folders, newest first.
    QStringList history() const;
    // Fills the list and shows its first entry.
    void setHistory(const QStringList &folders);
    // Puts the folder at the top of the list (moving it when listed) and keeps the newest eight.
    void rememberFolder(const QString &folder);

    QComboBox *Edit_Dir;
    QPushButton *Button_Browse;
    QPushButton *btn_openDir;
    QPushButton *Button_Convert;

public slots:
    // "Open" is usable exactly when the box holds some text.
    void Edit_DirChange();
};
