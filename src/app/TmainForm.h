#pragma once

#include "app/QtPrompts.h"
#include "imagelist/ImageListManager.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"

#include <QMainWindow>
#include <QStringList>

class ImageListPanel;

// The main window. For now it holds the image list and its File menu; the format, resize, rename
// and convert panels join it next.
class TmainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm(const QString &skinName, QWidget *parent = nullptr);

    ImageListPanel &imageList() { return *panel_; }
    ImageListModel &imageModel() { return model_; }
    ThumbnailLoader &thumbnailLoader() { return loader_; }
    // Adds what the program was given on its command line, the way a file manager's "Open with"
    // hands it over: files as a drop adds them, folders with their own pictures (no sub-folders).
    void AddStartupFiles(const QStringList &arguments);

    // Enables or disables every control of the window while a list operation or a job runs.
    void SetControlsEnabled(bool enabled);

private:
    QtPrompts prompts_;
    ImageListModel model_;
    ImageListManager manager_{prompts_};
    ThumbnailLoader loader_;
    ImageListPanel *panel_;
};
