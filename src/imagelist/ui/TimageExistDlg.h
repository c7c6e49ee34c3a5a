#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTreeWidget;

// Lists the image files the image list did not add, each with its reason: files already in the
// list ("Existing image") first, then files that are no pictures it can read ("Invalid image").
class TimageExistDlg : public QDialog {
    Q_OBJECT
public:
    explicit TimageExistDlg(QWidget *owner = nullptr);

    // Gives the dialog the skin of the file, when it exists.
    void Initialize(const QString &SkinName);
    void FillFileList(const QStringList &ExistFiles, const QStringList &InvalidFiles);

    QLabel *lbl_fileList;
    QTreeWidget *lv1;
};
