/*
 * Moves settings between a WindowSettings and the main window. ApplyWindowSettings pushes each
 * stored value into the window's fields and controls after checking its range or that its file or
 * folder exists, and CollectWindowSettings reads them back for writing. Collecting turns a combo
 * box's -1 into 0 and each size box into its number as text, so what is written can be applied
 * again.
 */
#include "app/WindowSettingsApplier.h"

#include "app/ConvertPanel.h"
#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/GifFrameBox.h"
#include "app/ImageListPanel.h"
#include "app/ListIndex.h"
#include "app/RenamePanel.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "util/FileSystem.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

// A number box takes a stored text only when it reads as a number in its range.
void setNumberText(QSpinBox *box, const QString &text)
{
    // Spaces around the number are dropped; text such as "12px" or an empty string fails toInt,
    // and the box keeps its value, as it does for a number outside its minimum and maximum.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= box->minimum() && value <= box->maximum())
        box->setValue(value);
}

} // namespace

void ApplyWindowSettings(TmainForm &w, const WindowSettings &s)
{
    // An empty stored history leaves the panel's current list in place rather than clearing it.
    if (!s.history.isEmpty())
        w.convertPanel->setHistory(s.history);
    w.profileIdx = s.profileIdx;

    // The stored skin is relative, so it is joined to the program folder; a skin file that is gone
    // leaves the current skin.
    const QString skin = w.programFolder + s.skinSetting;
    if (RegularFileExists(skin))
        w.applySkin(skin);

    // Only sort modes from smByName to smBySize are taken; sort type needs no check, since any
    // non-zero value means descending.
    if (s.sortMode >= smByName && s.sortMode <= smBySize)
        w.imageList->setIem_sm(TSortMode(s.sortMode));
    w.imageList->setIem_st(s.sortType != 0 ? stDescend : stAscend);

    // The toolbar button is pressed as well as the field set, so both show the same format; an
    // index outside ifJpg to ifPsd changes neither.
    if (s.format >= ifJpg && s.format <= ifPsd) {
        w.format = TImageFormat(s.format);
        w.tlbFormat->press(w.format);
    }

    // Empty folders, which reading gives for missing ones, leave the window's own values.
    if (!s.openImageDir.isEmpty())
        w.openImageDir = s.openImageDir;
    if (!s.selFolderDir.isEmpty())
        w.imageList->setSelFolderDir(s.selFolderDir);
    w.imageList->setBRecursive(s.recursive);
    if (!s.desFolderDir.isEmpty())
        w.desFolderDir = s.desFolderDir;

    w.bAlwaysShow = s.alwaysShow;
    w.mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(s.alwaysShow);

    FormatPanels &f = *w.formatPanels;
    if (s.jpgQuality >= f.sldr_JpgQuality->minimum() && s.jpgQuality <= f.sldr_JpgQuality->maximum())
        f.sldr_JpgQuality->setValue(s.jpgQuality);
    f.cb_pngInterlaced->setChecked(s.pngInterlaced);
    f.cb_pdfInOne->setChecked(s.pdfInOneDoc);
    SelectListIndex(f.cbb_pdfPageSize, s.pdfPageSizeIdx);
    SelectListIndex(f.cbb_tgaCompression, s.tgaCompressionIdx);
    SelectListIndex(f.cbb_compressionTiff, s.tifCompressionIdx);
    f.cb_gifInterlaced->setChecked(s.gifInterlaced);
    f.cbb_animatedGif->setChecked(s.gifAnimated);
    f.se_GifFrame->setText(s.gifFrame);

    ResizePanel &r = *w.gp_resize;
    setNumberText(r.edt_resizeW, s.width);
    setNumberText(r.edt_resizeH, s.height);
    SelectListIndex(r.cbb_resampleFilter, s.filter);
    r.cb_originalSize->setChecked(s.originalSize);
    r.cb_preserveRatio->setChecked(s.preserveRatio);
    r.cb_notResize->setChecked(s.notResize);

    // The rename lists are filled before the two indices into them are selected.
    w.gp_rename->FillRenameLists();
    SelectListIndex(w.gp_rename->cbb_preName, s.preNameIdx);
    SelectListIndex(w.gp_rename->cbb_sufName, s.sufNameIdx);
}

WindowSettings CollectWindowSettings(const TmainForm &w)
{
    WindowSettings s;
    s.history = w.convertPanel->history();
    // qMax turns currentIndex's -1 for no selection into 0; the same holds for the other combo
    // boxes below.
    s.profileIdx = qMax(0, w.cbb_profileList->currentIndex());
    s.skinSetting = StoredSkinName(w.skinName, w.programFolder);
    s.sortMode = w.imageList->iem_sm();
    // The sort type is stored as its enum value; ApplyWindowSettings reads any non-zero value as
    // descending.
    s.sortType = w.imageList->iem_st();
    s.format = w.format;
    s.openImageDir = w.openImageDir;
    s.selFolderDir = w.imageList->selFolderDir();
    s.recursive = w.imageList->bRecursive();
    s.desFolderDir = w.desFolderDir;
    s.alwaysShow = w.bAlwaysShow;

    const FormatPanels &f = *w.formatPanels;
    s.jpgQuality = f.sldr_JpgQuality->value();
    s.pngInterlaced = f.cb_pngInterlaced->isChecked();
    s.pdfInOneDoc = f.cb_pdfInOne->isChecked();
    s.pdfPageSizeIdx = qMax(0, f.cbb_pdfPageSize->currentIndex());
    s.tgaCompressionIdx = qMax(0, f.cbb_tgaCompression->currentIndex());
    s.tifCompressionIdx = qMax(0, f.cbb_compressionTiff->currentIndex());
    s.gifInterlaced = f.cb_gifInterlaced->isChecked();
    s.gifAnimated = f.cbb_animatedGif->isChecked();
    s.gifFrame = f.se_GifFrame->text();

    const ResizePanel &r = *w.gp_resize;
    s.originalSize = r.cb_originalSize->isChecked();
    s.preserveRatio = r.cb_preserveRatio->isChecked();
    s.notResize = r.cb_notResize->isChecked();
    s.filter = qMax(0, r.cbb_resampleFilter->currentIndex());
    // Sizes come from the number boxes' values, so the stored text is always a plain number that
    // setNumberText accepts.
    s.width = QString::number(r.edt_resizeW->value());
    s.height = QString::number(r.edt_resizeH->value());

    s.preNameIdx = qMax(0, w.gp_rename->PreNameIdx());
    s.sufNameIdx = qMax(0, w.gp_rename->sufNameIdx());
    return s;
}
