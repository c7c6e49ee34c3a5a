/*
 * Builds the destination row: an editable combo box, then Browse, Open and Convert, with the box
 * taking the spare width. The box's text is the destination and is kept apart from its list, which
 * is the folder history. setDestination changes only the text, and rememberFolder reorders only
 * the list, restoring the text afterwards. Edit_DirChange follows every text change to enable or
 * disable Open.
 */
#include "app/ConvertPanel.h"

#include "app/WindowSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ConvertPanel::ConvertPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panel_convert"));
    Edit_Dir = new QComboBox(this);
    Edit_Dir->setObjectName(QStringLiteral("Edit_Dir"));
    Edit_Dir->setEditable(true);
    // The history changes only when a job ran, never by typing.
    Edit_Dir->setInsertPolicy(QComboBox::NoInsert);
    // One slot above kHistoryLength, so rememberFolder can insert a new folder at the top of a
    // full list before it trims the list back.
    Edit_Dir->setMaxCount(kHistoryLength + 1);
    Edit_Dir->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Edit_Dir->setMinimumContentsLength(20);
    Edit_Dir->lineEdit()->setPlaceholderText(tr("Destination folder"));
    Edit_Dir->setAccessibleName(tr("Destination folder"));
    Edit_Dir->lineEdit()->setAccessibleName(tr("Destination folder"));

    Button_Browse = new QPushButton(tr("Browse..."), this);
    Button_Browse->setObjectName(QStringLiteral("Button_Browse"));
    btn_openDir = new QPushButton(tr("Open"), this);
    btn_openDir->setObjectName(QStringLiteral("btn_openDir"));
    Button_Convert = new QPushButton(tr("Convert"), this);
    Button_Convert->setObjectName(QStringLiteral("Button_Convert"));
    Button_Convert->setDefault(true);
    // The default button is 1.5 times its natural size: a hint of 80 x 30 gives at least 120 x 45.
    Button_Convert->setMinimumWidth(Button_Convert->sizeHint().width() * 3 / 2);
    Button_Convert->setMinimumHeight(Button_Convert->sizeHint().height() * 3 / 2);
    for (QPushButton *button : {Button_Browse, btn_openDir, Button_Convert})
        button->setAccessibleName(button->text());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(Edit_Dir, 1);
    layout->addWidget(Button_Browse);
    layout->addWidget(btn_openDir);
    layout->addSpacing(12);
    layout->addWidget(Button_Convert);

    connect(Edit_Dir, &QComboBox::editTextChanged, this, &ConvertPanel::Edit_DirChange);
    // Run once here so that Open starts disabled for the empty box.
    Edit_DirChange();
}

QString ConvertPanel::destination() const
{
    return Edit_Dir->currentText();
}

void ConvertPanel::setDestination(const QString &folder)
{
    Edit_Dir->setEditText(folder);
}

QStringList ConvertPanel::history() const
{
    QStringList folders;
    for (int i = 0; i < Edit_Dir->count(); ++i)
        folders << Edit_Dir->itemText(i);
    return folders;
}

void ConvertPanel::setHistory(const QStringList &folders)
{
    Edit_Dir->clear();
    Edit_Dir->addItems(folders);
    // Selecting index 0 also puts that folder into the edit text, so the box shows the newest
    // folder.
    if (!folders.isEmpty())
        Edit_Dir->setCurrentIndex(0);
}

void ConvertPanel::rememberFolder(const QString &folder)
{
    // Saved first because removing, inserting and selecting items can rewrite the edit text.
    const QString text = Edit_Dir->currentText();
    // An exact, case-sensitive match, so "/Photos" and "/photos" are kept as two entries.
    const int listed = Edit_Dir->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        Edit_Dir->removeItem(listed);
    Edit_Dir->insertItem(0, folder);
    // With a full list, the insert leaves one entry too many and this loop drops the oldest from
    // the end.
    while (Edit_Dir->count() > kHistoryLength)
        Edit_Dir->removeItem(Edit_Dir->count() - 1);
    // Changing the list must not change what the box says.
    Edit_Dir->setCurrentIndex(0);
    Edit_Dir->setEditText(text);
}

void ConvertPanel::Edit_DirChange()
{
    btn_openDir->setEnabled(!Edit_Dir->currentText().isEmpty());
}
