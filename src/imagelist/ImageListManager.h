#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ImageListModel;
class QItemSelectionModel;
class UserPrompts;

enum TAddImagesMode : quint8 { mdAddSelected, mdAddFolder };
enum TRemoveImagesMode : quint8 { mdRemoveSelected, mdRemoveAll };
enum TSortMode : quint8 { smByName, smByDateModified, smByType, smBySize };
enum TSortType : quint8 { stAscend, stDescend };

struct TAddImageInfo {
    TAddImagesMode Mode = mdAddSelected;
    QStringList ImageFiles;
    QString Dir;
    bool Recursive = false;
};

// Adds, removes, sorts and moves the entries of an image list, talking to the user only through
// the engine's prompts (progress "Analysing..."/"Loading...", the rejected-images dialog).
class ImageListManager {
public:
    explicit ImageListManager(UserPrompts &prompts);

    // Adds the chosen files, or the pictures of a folder, after those already listed. Files listed
    // already and files no reader recognises are left out and shown in the rejected-images dialog.
    void AddImages(const TAddImageInfo &Info, ImageListModel *Iem);
    bool ImageExists(const QString &FileName, const ImageListModel *Iem) const;
    void RemoveImages(TRemoveImagesMode Mode, ImageListModel *Iem, const QItemSelectionModel *selection);
    void SortImages(TSortMode SortMode, TSortType SortType, ImageListModel *Iem);
    void MoveImage(qint32 SrcIdx, qint32 DesIdx, ImageListModel *Iem);
    // The pictures of a folder (and its sub-folders when recursive), own files before sub-folders;
    // stops with what it found when the user cancels.
    QStringList ScanFolder(const QString &Dir, bool Recursive);

    // How often the long operations let the user interface breathe (and step the progress), in
    // milliseconds; 0 breathes after every file, as scripted tests need.
    void setBreathInterval(int milliseconds);

private:
    UserPrompts &prompts_;
    int breathIntervalMs_ = 20;
};
