#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The open-images dialog: "Select images", several files at once, the name filters of the image
// filter text (app/ImageFilter.h). It opens where the last one of the process was left. Returns
// the chosen full names in the dialog's order, empty on Cancel.
//
// Where no desktop portal provides the dialog, Qt's own lists the folder: it then shows one icon
// per kind and a type from the name, so that a folder of thousands of pictures lists at once
// instead of asking the MIME database and the icon theme about every file.
QStringList SelectImageFiles(QWidget *owner, const QString &filterText);
