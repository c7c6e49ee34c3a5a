#include "app/TmainForm.h"

#include "app/ImageFilter.h"
#include "app/ImageListDelegate.h"
#include "app/ImageListPanel.h"
#include "app/ProgramFolders.h"
#include "engine/ui/SkinApplier.h"
#include "imaging/io/CodecRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>

TmainForm::TmainForm(const QString &skinName, QWidget *parent)
    // Thumbnails as many device pixels large as their cells, so that they stay sharp at 200 %.
    : QMainWindow(parent), prompts_(this), loader_(ImageListDelegate::ThumbnailBox() * qApp->devicePixelRatio())
{
    setWindowTitle(QApplication::applicationDisplayName());
    setMinimumSize(870, 600);
    resize(884, 642);

    prompts_.setSkinName(skinName);
    panel_ = new ImageListPanel(model_, &manager_, loader_, prompts_, this);
    panel_->setSkinName(skinName);
    QString error;
    if (const std::optional<QString> filter = LoadImageFilter(ProgramFolder(), &error))
        panel_->setImageFilter(*filter);
    else
        qWarning("%s", qPrintable(DisplayText(error)));
    connect(panel_, &ImageListPanel::controlsEnabledChanged, this, &TmainForm::SetControlsEnabled);
    setCentralWidget(panel_);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({panel_->mni_add, panel_->mni_addFolder, panel_->mni_remove, panel_->mni_removeAll});
    file->addSeparator();
    file->addAction(tr("Ex&it"), this, &QWidget::close);

    ApplySkinFile(*this, skinName);
    panel_->UpdateImageListState();
}

void TmainForm::AddStartupFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir())
            files << manager_.ScanFolder(info.absoluteFilePath(), false);
        else if (IsSupportedImageFile(argument))
            files << info.absoluteFilePath();
    }
    if (!files.isEmpty())
        panel_->AddDroppedFiles(files);
}

void TmainForm::SetControlsEnabled(bool enabled)
{
    menuBar()->setEnabled(enabled);
    panel_->setEnabled(enabled);
}
