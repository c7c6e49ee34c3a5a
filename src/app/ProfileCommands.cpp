/*
 * Connects the main window's profile combo box to the store behind window_.profileManager.
 * FillProfileList rebuilds the combo with "Custom" at index 0 followed by the stored names, then
 * reselects window_.profileIdx. ProfileListChange records that index, enables Save only for Custom
 * and Delete only for stored profiles, and either shows the format panel or calls ApplyProfile.
 * ApplyProfile copies a stored profile's format record and resize request into the panels, and
 * BuildProfile goes the other way for SaveProfileClick, which settles name clashes through a
 * dialog. Each command that touches the store checks haveStore first.
 */
#include "app/ProfileCommands.h"

#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/GifFrameBox.h"
#include "app/ListIndex.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "app/TsameProfileNameDlg.h"
#include "app/TsaveProfileDlg.h"
#include "profilestore/IQxProfileManager.h"
#include "profilestore/ProfileNames.h"
#include "util/UnitUtility.h"

#include <QAbstractSlider>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Counted in QString units; the same limit shortens names and paths shown in messages.
constexpr int kMaxNameLength = 128;
const QString kLineBreak = QStringLiteral("\r\n");

// Yields the record only when the profile's format variant holds that type, e.g. a JPG profile
// gives a record for TJpgProfileInfo and nullptr for TPngProfileInfo; a profile without
// FormatPointer gives nullptr for every type.
template <typename Record>
const Record *formatPart(const TProfile &profile)
{
    return profile.FormatPointer ? std::get_if<Record>(profile.FormatPointer.get()) : nullptr;
}

} // namespace

ProfileCommands::ProfileCommands(TmainForm &window)
    : window_(window)
{
    // Any result of the dialog other than Accepted counts as Cancel.
    askProfileName = [this]() -> std::optional<QString> {
        TsaveProfileDlg dialog(window_.skinName, &window_);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.profileName();
    };
}

bool ProfileCommands::haveStore()
{
    // Shows the error itself, so callers only need to return on false.
    if (window_.profileManager)
        return true;
    window_.showError(tr("Can't load ProfileManager.dll"));
    return false;
}

const TProfile *ProfileCommands::findProfile(const QString &name) const
{
    // The list is fetched afresh on every call, and the first name matching without regard to case
    // wins.
    TProfileList list;
    window_.profileManager->GetProfiles(list);
    for (const TProfile *profile : std::as_const(list.Items))
        if (profile->Name.compare(name, Qt::CaseInsensitive) == 0)
            return profile;
    return nullptr;
}

void ProfileCommands::FillProfileList()
{
    if (!haveStore())
        return;
    QComboBox *list = window_.cbb_profileList;
    // While blocked, clearing and refilling emit no change signals, so no half-built list reaches
    // ProfileListChange.
    QSignalBlocker quiet(list);
    list->clear();
    list->addItem(tr("Custom"));
    TProfileList profiles;
    window_.profileManager->GetProfiles(profiles);
    // The store lists them by name without regard to case; a name is shown once.
    QStringList names;
    // Only the previous name is compared, e.g. "Web" then "web" adds just "Web".
    for (const TProfile *profile : std::as_const(profiles.Items))
        if (names.isEmpty() || names.last().compare(profile->Name, Qt::CaseInsensitive) != 0)
            names << profile->Name;
    list->addItems(names);
    // An index the new list lacks falls back to Custom, e.g. 5 after the list shrank to 3 entries
    // becomes 0.
    if (window_.profileIdx < 0 || window_.profileIdx >= list->count())
        window_.profileIdx = 0;
    // Selecting the entry applies it, as a user's choice does.
    list->setCurrentIndex(-1);
    quiet.unblock();
    // The blocked reset to -1 makes this a real change even when profileIdx equals the entry
    // already current, such as 0 after addItem.
    list->setCurrentIndex(window_.profileIdx);
}

void ProfileCommands::ProfileListChange(int index)
{
    // Stored even for -1, the index of an empty selection.
    window_.profileIdx = index;
    if (index < 0)
        return;
    // Index 0 is "Custom", which has nothing stored to delete.
    window_.btn_saveProfile->setEnabled(index == 0);
    window_.btn_deleteProfile->setEnabled(index > 0);
    if (index == 0)
        window_.ShowFormatPanel();
    else
        ApplyProfile();
}

void ProfileCommands::ApplyProfile()
{
    if (!haveStore())
        return;
    const TProfile *found = findProfile(window_.cbb_profileList->currentText());
    if (!found)
        return;
    const TProfile p = *found; // the store's records may change while controls are set
    // isFill stays true while controls are set and is restored on every exit, the early returns
    // included.
    const QScopedValueRollback filling(window_.isFill, true);
    FormatPanels &f = *window_.formatPanels;
    if (const auto *jpg = formatPart<TJpgProfileInfo>(p))
        f.sldr_JpgQuality->setValue(jpg->Quality);
    if (const auto *png = formatPart<TPngProfileInfo>(p))
        f.cb_pngInterlaced->setChecked(png->Interlaced);
    if (const auto *pdf = formatPart<TPdfProfileInfo>(p)) {
        f.cb_pdfInOne->setChecked(pdf->InOneDoc);
        SelectListIndex(f.cbb_pdfPageSize, pdf->PageSizeIdx);
    }
    if (const auto *tga = formatPart<TTgaProfileInfo>(p))
        SelectListIndex(f.cbb_tgaCompression, tga->CompressionIdx);
    if (const auto *tiff = formatPart<TTiffProfileInfo>(p)) {
        SelectListIndex(f.cbb_compressionTiff, tiff->CompressionIdx);
        f.cb_tiffInOne->setChecked(tiff->InOneDoc);
    }
    if (const auto *gif = formatPart<TGifProfileInfo>(p)) {
        f.cb_gifInterlaced->setChecked(gif->Interlaced);
        f.cbb_animatedGif->setChecked(gif->Animated);
        // The delay it was saved with, once "Animated Gif" has set the box up.
        if (gif->Animated)
            f.se_GifFrame->setText(QString::number(gif->FrameDelay));
    }
    // A format past ifPsd stops here, after its panel settings are set but before the format
    // button and the resize panel are touched.
    if (p.Format > ifPsd)
        return;
    window_.format = p.Format;
    window_.tlbFormat->press(p.Format);

    // A profile without a resize request leaves the resize panel as it is.
    if (!p.SizePointer)
        return;
    ResizePanel &r = *window_.gp_resize;
    // The ratio box is checked only for rule rrFit and "not resize" only for mode rmOnlyShrink; a
    // request of another kind changes nothing.
    if (const TBySizeInfo *box = p.SizePointer->bySize()) {
        r.cb_originalSize->setChecked(false);
        r.edt_resizeW->setValue(int(box->Width));
        r.edt_resizeH->setValue(int(box->Height));
        SelectListIndex(r.cbb_resampleFilter, box->Filter);
        r.cb_preserveRatio->setChecked(box->Rule == rrFit);
        r.cb_notResize->setChecked(box->Mode == rmOnlyShrink);
    } else if (!p.SizePointer->hasRequest()) {
        r.cb_originalSize->setChecked(true);
    }
}

TProfile ProfileCommands::BuildProfile(const QString &name) const
{
    const FormatPanels &f = *window_.formatPanels;
    TProfile p;
    // InitProfile sets every field not written below.
    InitProfile(p);
    p.Format = window_.format;
    p.Name = name;
    TProfileFormatInfo record;
    // Any format not listed, ifPsd included, gets the PSD record.
    switch (window_.format) {
    case ifJpg:
        record = TJpgProfileInfo{f.sldr_JpgQuality->value()};
        break;
    case ifBmp:
        record = TBmpProfileInfo{};
        break;
    case ifPng:
        record = TPngProfileInfo{f.cb_pngInterlaced->isChecked()};
        break;
    case ifPdf:
        record = TPdfProfileInfo{f.cbb_pdfPageSize->currentIndex(), f.cb_pdfInOne->isChecked()};
        break;
    case ifTga:
        record = TTgaProfileInfo{f.cbb_tgaCompression->currentIndex()};
        break;
    case ifTiff:
        record = TTiffProfileInfo{f.cbb_compressionTiff->currentIndex(), f.cb_tiffInOne->isChecked()};
        break;
    case ifGif:
        // "None" keeps the delay a job would use without animation.
        record = TGifProfileInfo{f.se_GifFrame->isNone() ? GifFrameBox::kMinimum : f.se_GifFrame->value(),
                                 f.cbb_animatedGif->isChecked(), f.cb_gifInterlaced->isChecked()};
        break;
    default:
        record = TPsdProfileInfo{};
        break;
    }
    // The record is copied into a shared, const variant, so later panel changes do not reach this
    // profile.
    p.FormatPointer = std::make_shared<const TProfileFormatInfo>(record);
    TResizeInfo size;
    // The resize panel's current request goes in as the profile's size.
    size.PInfo = window_.gp_resize->BuildResizeInfo();
    p.SizePointer = std::make_shared<const TResizeInfo>(size);
    return p;
}

void ProfileCommands::selectName(const QString &name)
{
    const int index = window_.cbb_profileList->findText(name, Qt::MatchFixedString); // letter case ignored
    // A name not in the list leaves the selection unchanged.
    if (index >= 0)
        window_.cbb_profileList->setCurrentIndex(index);
}

void ProfileCommands::SaveProfileClick()
{
    QString name;
    // Each refused name shows its message and asks again; only Cancel or a missing store ends the
    // loop without a name.
    for (;;) {
        if (!haveStore())
            return;
        const std::optional<QString> typed = askProfileName();
        if (!typed)
            return;
        name = *typed;
        if (name.isEmpty()) {
            window_.showError(tr("Profile name can't be empty"), MessageButton::Yes);
            continue;
        }
        // A name of 129 units or more is refused; 128 passes.
        if (name.size() > kMaxNameLength) {
            window_.showError(ShortenText(name, kMaxNameLength, kShortenKeepStart) + kLineBreak +
                            tr("The profile name is to long.") + kLineBreak + tr("Try a shorter name."),
                        MessageButton::Yes);
            continue;
        }
        // A name becomes a file name: it may not reach out of the profile folder.
        if (const std::optional<QString> refusal = ProfileNameRefusal(name)) {
            window_.showError(*refusal);
            continue;
        }
        break;
    }

    IQxProfileManager &store = *window_.profileManager;
    TProfile profile = BuildProfile(name);
    // The first attempt never overwrites, so an existing name yields spExists and enters the clash
    // loop.
    TSaveProfileResult result = store.SaveProfile(name, profile, false);
    while (result == spExists) {
        const TProfile *existing = findProfile(name);
        // The stored spelling names the file, so "web" finds the file of an existing "Web".
        const QString file = store.ProfileFileName(existing ? existing->Name : name);
        const QString folder = AddTrailingSeparator(QFileInfo(file).path());
        TsameProfileNameDlg dialog(&window_);
        dialog.Initialize(window_.skinName, ShortenText(file, kMaxNameLength, kShortenKeepStart));
        // Rename picks an unused name in the folder; Overwrite retries with overwriting unless the
        // file can't be overwritten, when the user chooses renaming or stopping; any other answer
        // ends without saving.
        const int answer = dialog.exec();
        bool overwrite = answer == TsameProfileNameDlg::Overwrite;
        if (answer == TsameProfileNameDlg::Rename) {
            name = GetUniqueFileName(folder, QStringLiteral(".xml"), name, 1, {});
        } else if (overwrite && !CanOverwriteFile(file)) {
            const QString question = tr("Can't overwrite file ") + u'"' + file + u'"' + kLineBreak +
                                     tr("Click yes to rename this file, or no to skip this file");
            if (window_.showError(question, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
                return;
            name = GetUniqueFileName(folder, QStringLiteral(".xml"), name, 1, {});
            overwrite = false;
        } else if (!overwrite) {
            return;
        }
        // The record carries the name it is saved under, which a rename has changed.
        profile.Name = name;
        // A new name never replaces a profile: should it be taken after all, the user is asked again.
        result = store.SaveProfile(name, profile, overwrite);
    }
    // Anything but spSaved, after an overwrite too, counts as a failure.
    if (result != spSaved) {
        window_.showError(tr("Failed to save profile"));
        return;
    }
    // Refilling first puts a newly saved name into the list, so selectName can find it.
    FillProfileList();
    selectName(name);
}

void ProfileCommands::DeleteProfileClick()
{
    if (!haveStore())
        return;
    // Custom and any index the list lacks cannot be deleted.
    if (window_.profileIdx <= 0 || window_.profileIdx >= window_.cbb_profileList->count())
        return;
    const TProfile *profile = findProfile(window_.cbb_profileList->itemText(window_.profileIdx));
    if (!profile)
        return;
    // The name is copied before the dialog and the deletion.
    const QString name = profile->Name;
    if (window_.prompts.showMessage(MessageId::WindowCommand, tr("Are you sure to remove the profile?"),
                                    tr("Information"), MessageIcon::Information,
                                    MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return;
    // A failed deletion changes neither the list nor its selection.
    if (!window_.profileManager->DeleteProfile(name))
        return;
    // "Custom" first, so that refilling the list does not apply the profile that moved up.
    window_.profileIdx = 0;
    FillProfileList();
}
