/*
 * Checks the dialog that lists images refused by the image list. Each path becomes a row paired
 * with its reason, with existing images listed before invalid ones. The caption, the label and the
 * list's accessible name switch between singular and plural wording with the number of rows. A
 * second test pins the dialog's default size, its column headers and widths, its header that
 * cannot be clicked, and its single OK button.
 */
#include "imagelist/ui/TimageExistDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Joins both columns of each top-level row as "name|type", so one list comparison checks order and
// labels together; e.g. "/p/a.jpg" with "Existing image" gives "/p/a.jpg|Existing image".
QStringList rows(const QTreeWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(0) + u'|' + list.topLevelItem(i)->text(1);
    return texts;
}

} // namespace

TEST(TimageExistDlg, NamesItsRowsAndSpeaksOfOneOrMoreImages)
{
    const struct {
        QStringList exist, invalid;
        QStringList rows;
        const char *caption;
        const char *label;
    } cases[] = {
        {{"/p/a.jpg"}, {}, {"/p/a.jpg|Existing image"}, "Can't Add This Image", "Can't add this image to image list."},
        {{}, {"/p/x.png"}, {"/p/x.png|Invalid image"}, "Can't Add This Image", "Can't add this image to image list."},
        {{"/p/a.jpg", "/p/b.jpg"},
         {"/p/c.png"},
         {"/p/a.jpg|Existing image", "/p/b.jpg|Existing image", "/p/c.png|Invalid image"},
         "Can't Add These Images",
         "Can't add these images to image list."},
        {{}, {"/p/c.png", "/p/d.png"}, {"/p/c.png|Invalid image", "/p/d.png|Invalid image"}, "Can't Add These Images",
         "Can't add these images to image list."},
    };
    for (const auto &c : cases) {
        TimageExistDlg dialog;
        dialog.Initialize(QString());
        dialog.FillFileList(c.exist, c.invalid);
        // The third case expects both existing paths before the invalid one, so the rows follow
        // the order of the two lists passed in.
        EXPECT_EQ(rows(*dialog.lv1), c.rows);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(dialog.lbl_fileList->text(), c.label);
        EXPECT_EQ(dialog.lv1->accessibleName(), c.label);
    }
}

TEST(TimageExistDlg, HasTheListItsUsersExpect)
{
    TimageExistDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(387, 261));
    EXPECT_EQ(dialog.lv1->headerItem()->text(0), "File name");
    EXPECT_EQ(dialog.lv1->headerItem()->text(1), "Type");
    EXPECT_EQ(dialog.lv1->header()->sectionSize(0), 200);
    EXPECT_EQ(dialog.lv1->header()->sectionSize(1), 170);
    EXPECT_FALSE(dialog.lv1->header()->sectionsClickable());
    QStringList buttons;
    // All buttons among the dialog's children are gathered, hidden ones included, so any extra
    // button makes the list differ from just "OK".
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        buttons << button->text();
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    EXPECT_EQ(buttons, QStringList{"OK"});
}
