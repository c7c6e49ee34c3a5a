/*
 * Runs a modal dialog for picking one or more existing files, with the name filters made from the
 * image filter text, and with an icon provider that answers from the path and the folder flag
 * alone. The provider is a local of SelectImageFiles that the dialog borrows only while it runs.
 */
#include "app/ImageListFileDialog.h"

#include "app/ImageFilter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QStyle>

namespace {

// Icons and type names without looking into files.
class FastFileIconProvider : public QFileIconProvider {
public:
    FastFileIconProvider()
        : folder_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
          file_(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
    {
        // Folders also get the plain style icon instead of a custom icon looked up inside each
        // folder.
        setOptions(DontUseCustomDirectoryIcons);
    }

    QIcon icon(IconType type) const override { return type == Folder ? folder_ : file_; }
    QIcon icon(const QFileInfo &info) const override { return info.isDir() ? folder_ : file_; }
    // The type comes from the suffix alone, so "photo.jpg" shows as "JPG File" and a name without
    // a suffix as "File".
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QApplication::translate("ImageListFileDialog", "Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QApplication::translate("ImageListFileDialog", "File")
                                : QApplication::translate("ImageListFileDialog", "%1 File").arg(suffix.toUpper());
    }

private:
    QIcon folder_;
    QIcon file_;
};

} // namespace

QStringList SelectImageFiles(QWidget *owner, const QString &filterText)
{
    // Declared before the dialog, so it is destroyed after it and outlives every use the dialog
    // makes of it.
    FastFileIconProvider icons;
    QFileDialog dialog(owner, QApplication::translate("ImageListFileDialog", "Select images"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The filters show their names without the patterns, and a chosen link is returned as the
    // link's own path.
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontResolveSymlinks);
    dialog.setIconProvider(&icons);
    dialog.setNameFilters(ImageFilterNameFilters(filterText));
    // Cancel or closing the dialog gives the empty list that callers take as "nothing chosen".
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
