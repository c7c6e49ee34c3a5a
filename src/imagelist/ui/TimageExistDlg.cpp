/*
 * Shows the files the image list could not add, one row each with the file name and its reason, in
 * a two-column list under a short message, with a single OK button that closes the dialog.
 * FillFileList clears the list before it fills it, so it can be called again, and it rewords the
 * title and message for one file or for several. Initialize only applies a skin.
 */
#include "imagelist/ui/TimageExistDlg.h"

#include "engine/ui/SkinApplier.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TimageExistDlg::TimageExistDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(tr("Can't Add These Images"));
    // With CustomizeWindowHint, only the hints named here are asked for: a title bar and no close,
    // minimise or maximise buttons, so OK is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAccessibleName(windowTitle());

    lbl_fileList = new QLabel(tr("Can't add these images to image list."), this);

    lv1 = new QTreeWidget(this);
    lv1->setRootIsDecorated(false);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setHeaderLabels({tr("File name"), tr("Type")});
    lv1->header()->setSectionsClickable(false);
    lv1->header()->resizeSection(0, 200);
    lv1->header()->resizeSection(1, 170);
    // The full path stays readable in the row's tooltip, which FillFileList sets.
    lv1->setTextElideMode(Qt::ElideMiddle); // a long path keeps its file name in sight
    lv1->setAccessibleName(lbl_fileList->text());
    lbl_fileList->setBuddy(lv1);

    auto *group = new QGroupBox(this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(lv1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *btn_Ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    btn_Ok->setDefault(true);
    btn_Ok->setAccessibleName(btn_Ok->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_fileList);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    resize(387, 261);
}

void TimageExistDlg::Initialize(const QString &SkinName)
{
    ApplySkinFile(*this, SkinName);
}

void TimageExistDlg::FillFileList(const QStringList &ExistFiles, const QStringList &InvalidFiles)
{
    lv1->clear();
    // Files are not deduplicated: a file in both lists gets two rows, one per reason.
    const auto addRows = [this](const QStringList &files, const QString &reason) {
        for (const QString &file : files) {
            auto *row = new QTreeWidgetItem(lv1, {file, reason});
            row->setToolTip(0, file);
        }
    };
    addRows(ExistFiles, tr("Existing image"));
    addRows(InvalidFiles, tr("Invalid image"));
    // Exactly one row takes the singular wording; zero rows, like two or more, takes the plural.
    if (lv1->topLevelItemCount() == 1) {
        lbl_fileList->setText(tr("Can't add this image to image list."));
        setWindowTitle(tr("Can't Add This Image"));
    } else {
        lbl_fileList->setText(tr("Can't add these images to image list."));
        setWindowTitle(tr("Can't Add These Images"));
    }
    // The title and label text may have just changed, so the accessible names are set again from
    // them.
    setAccessibleName(windowTitle());
    lv1->setAccessibleName(lbl_fileList->text());
}
