/*
 * Google Test checks of FormatPanels and GifFrameBox. BuildFormatInfo is tested case by case:
 * expected records start from DefaultFormatRecord with only the changed fields edited, and both
 * sides are compared through describe strings. Further tests cover PDF page sizes in points, list
 * filling, the coupling of quality slider and box, the one-document boxes with their
 * renameEnabledChanged and profileChange signals, every setting's profileChange, and GifFrameBox
 * text rules. The fixture stacks the panels above another widget to check that each format's page
 * gets its height and the widget below follows. Key input goes straight to controls through
 * QApplication::sendEvent, so no event loop runs.
 */
#include "app/FormatPanels.h"
#include "app/GifFrameBox.h"
#include "imagelist/QStringPrinter.h"
#include "records/FormatOptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>
#include <sstream>

namespace {

// Every field of a record, so that a comparison also shows the fields nobody meant to set.
std::string describe(const TFormatInfo &record)
{
    // Each field is written with its name, so a failing comparison shows which fields differ; the
    // casts to int make those fields print as numbers.
    std::ostringstream out;
    std::visit(
        [&out](const auto &r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, TJpgFormatInfo>)
                out << "jpg quality " << r.Quality << " smooth " << r.Smooth << " huffman " << r.OptimalHuffman
                    << " progressive " << r.Progressive << " exif " << r.KeepExif << " iptc " << r.KeepIptc;
            else if constexpr (std::is_same_v<R, TBmpFormatInfo>)
                out << "bmp colours " << r.ColorMode << " compression " << int(r.Compression);
            else if constexpr (std::is_same_v<R, TPngFormatInfo>)
                out << "png colours " << r.ColorMode << " compression " << r.Compression << " filter " << int(r.Filter)
                    << " interlaced " << r.Interlaced;
            else if constexpr (std::is_same_v<R, TPdfFormatInfo>)
                out << "pdf compression " << r.Compression << " page " << r.PageW << "x" << r.pageH << " author '"
                    << r.Author.toStdString() << "' creator '" << r.Creator.toStdString() << "' keywords '"
                    << r.KeyWords.toStdString() << "' producer '" << r.Producer.toStdString() << "' subject '"
                    << r.Subject.toStdString() << "' title '" << r.Title.toStdString() << "'";
            else if constexpr (std::is_same_v<R, TTgaFormatInfo>)
                out << "tga colours " << r.ColorMode << " compression " << r.Compression;
            else if constexpr (std::is_same_v<R, TTiffFormatInfo>)
                out << "tiff compression " << r.Compression << " colours " << r.ColorMode << " jpeg " << r.JpegQuality
                    << " zip " << r.ZipLevel << " exif " << r.KeepExif << " iptc " << r.KeepIptc;
            else if constexpr (std::is_same_v<R, TGifFormatInfo>)
                out << "gif delay " << r.DelayTime << " interlaced " << r.Interlaced;
            else if constexpr (std::is_same_v<R, TPsdFormatInfo>)
                out << "psd";
            else
                out << "format " << int(FormatOf(TFormatInfo(r)));
        },
        record);
    return out.str();
}

// Keys as the user types them into a focused control.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as event text, so the control takes the typed text; the
        // release completes the pair.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void pressKey(QWidget *widget, Qt::Key key)
{
    // Only the press is sent, which is enough for the box to act on the key.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The shown text of a spin box, as the user reads it.
QString shownText(const QSpinBox *box)
{
    // The qualified call reads the base class text(), what the box's line edit displays, and
    // bypasses any text() a subclass such as GifFrameBox declares.
    return box->QSpinBox::text();
}

// Passed to BuildFormatInfo as the creator and expected back in every PDF record.
const QString kCreator = QStringLiteral("Velmoz Image Resizer");

TEST(FormatPanelsTest, BuildFormatInfoFillsTheFormatsRecordFromItsPanel)
{
    struct Case {
        const char *name;
        TImageFormat format;
        std::function<void(FormatPanels &)> set;
        std::function<void(TFormatInfo &)> expect;
    };
    // A case without set keeps the panels' defaults, and one without expect compares with the
    // default record.
    const Case cases[] = {
        {"jpeg at the default quality", ifJpg, {}, {}},
        {"jpeg slider at 50", ifJpg, [](FormatPanels &p) { p.sldr_JpgQuality->setValue(50); },
         [](TFormatInfo &r) { std::get<TJpgFormatInfo>(r).Quality = 50; }},
        {"jpeg quality 73 in the box", ifJpg, [](FormatPanels &p) { p.spet_jpgQuality->setValue(73); },
         [](TFormatInfo &r) { std::get<TJpgFormatInfo>(r).Quality = 73; }},
        {"bmp", ifBmp, {}, {}},
        {"png interlaced", ifPng, [](FormatPanels &p) { p.cb_pngInterlaced->setChecked(true); },
         [](TFormatInfo &r) { std::get<TPngFormatInfo>(r).Interlaced = true; }},
        {"pdf letter", ifPdf, [](FormatPanels &p) { p.cbb_pdfPageSize->setCurrentIndex(8); },
         [](TFormatInfo &r) {
             auto &pdf = std::get<TPdfFormatInfo>(r);
             pdf.PageW = 612;
             pdf.pageH = 792;
             pdf.Creator = kCreator;
         }},
        {"pdf A0", ifPdf, [](FormatPanels &p) { p.cbb_pdfPageSize->setCurrentIndex(0); },
         [](TFormatInfo &r) {
             auto &pdf = std::get<TPdfFormatInfo>(r);
             pdf.PageW = 2380;
             pdf.pageH = 3360;
             pdf.Creator = kCreator;
         }},
        {"tga rle", ifTga, [](FormatPanels &p) { p.cbb_tgaCompression->setCurrentIndex(1); },
         [](TFormatInfo &r) { std::get<TTgaFormatInfo>(r).Compression = 1; }},
        {"tga none", ifTga, [](FormatPanels &p) { p.cbb_tgaCompression->setCurrentIndex(0); },
         [](TFormatInfo &r) { std::get<TTgaFormatInfo>(r).Compression = 0; }},
        {"tiff lzw", ifTiff, [](FormatPanels &p) { p.cbb_compressionTiff->setCurrentIndex(1); },
         [](TFormatInfo &r) { std::get<TTiffFormatInfo>(r).Compression = 5; }},
        {"tiff none", ifTiff, [](FormatPanels &p) { p.cbb_compressionTiff->setCurrentIndex(0); },
         [](TFormatInfo &r) { std::get<TTiffFormatInfo>(r).Compression = 0; }},
        {"gif not animated: frame None counts as 100 ms", ifGif, {},
         [](TFormatInfo &r) { std::get<TGifFormatInfo>(r).DelayTime = 10; }},
        {"gif animated, 155 ms, interlaced", ifGif,
         [](FormatPanels &p) {
             p.cbb_animatedGif->setChecked(true);
             p.se_GifFrame->setText(QStringLiteral("155"));
             p.cb_gifInterlaced->setChecked(true);
         },
         [](TFormatInfo &r) {
             std::get<TGifFormatInfo>(r).DelayTime = 15;
             std::get<TGifFormatInfo>(r).Interlaced = true;
         }},
        {"gif animated, longest frame", ifGif,
         [](FormatPanels &p) {
             p.cbb_animatedGif->setChecked(true);
             p.se_GifFrame->setText(QStringLiteral("60000"));
         },
         [](TFormatInfo &r) { std::get<TGifFormatInfo>(r).DelayTime = 6000; }},
        {"psd", ifPsd, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormatPanels panels;
        if (c.set)
            c.set(panels);
        // Starting from the default record means each case lists only the fields its change should
        // move.
        TFormatInfo expected = DefaultFormatRecord(c.format);
        if (c.expect)
            c.expect(expected);

        const std::optional<TFormatInfo> record = panels.BuildFormatInfo(c.format, kCreator);

        ASSERT_TRUE(record.has_value());
        // The variant must hold the alternative for the requested format before the fields are
        // compared.
        EXPECT_EQ(FormatOf(*record), c.format);
        EXPECT_EQ(describe(*record), describe(expected));
    }
}

TEST(FormatPanelsTest, BuildFormatInfoGivesNothingForFormatsWithoutAPanelEntry)
{
    FormatPanels panels;
    // Formats without a panel give no record at all rather than a default one.
    EXPECT_FALSE(panels.BuildFormatInfo(ifPcx, kCreator).has_value());
    EXPECT_FALSE(panels.BuildFormatInfo(ifIco, kCreator).has_value());
}

TEST(FormatPanelsTest, GetPdfPageSizeGivesEachListEntrysPageInPoints)
{
    struct Entry {
        const char *label;
        qint32 width;
        qint32 height;
    };
    // Widths and heights are in points, 1/72 inch: A4 gives 595 x 842, Legal 8.5 x 14 inch gives
    // 612 x 1008.
    const Entry entries[] = {
        {"A0 840 x 1189 mm", 2380, 3360},     {"A1 594 x 840 mm", 1684, 2380},     {"A2 420 x 594 mm", 1190, 1684},
        {"A3 279 x 420 mm", 842, 1190},       {"A4 210 x 279 mm", 595, 842},       {"A5 148 x 210 mm", 421, 595},
        {"A6 105 x 148 mm", 297, 421},        {"B5 177 x 250 mm", 501, 709},       {"letter 8.5 x 11 inch", 612, 792},
        {"Legal 8.5 x 14 inch", 612, 1008},   {"ledger 17 x 11 inch", 1224, 792},  {"Tabloid 11 x 17 inch", 792, 1224},
        {"Tabloid 17 x 22 inch", 1224, 1728},
    };
    FormatPanels panels;
    ASSERT_EQ(panels.cbb_pdfPageSize->count(), int(std::size(entries)));
    for (int i = 0; i < int(std::size(entries)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panels.cbb_pdfPageSize->itemText(i), QLatin1String(entries[i].label));
        panels.cbb_pdfPageSize->setCurrentIndex(i);
        qint32 width = 0;
        qint32 height = 0;
        panels.GetPdfPageSize(width, height);
        EXPECT_EQ(width, entries[i].width);
        EXPECT_EQ(height, entries[i].height);
    }

    // With no entry selected both outputs stay untouched, which the preset 7 and 9 reveal.
    panels.cbb_pdfPageSize->setCurrentIndex(-1);
    qint32 width = 7;
    qint32 height = 9;
    panels.GetPdfPageSize(width, height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
}

TEST(FormatPanelsTest, FillFormatListsFillsTheListsAndSelectsTheirStartEntries)
{
    FormatPanels panels;
    // All three lists are moved to entry 0 first, so the test sees FillFormatLists select its
    // start entries: 4 (A4) for pages and 1 for both compressions.
    panels.cbb_pdfPageSize->setCurrentIndex(0);
    panels.cbb_compressionTiff->setCurrentIndex(0);
    panels.cbb_tgaCompression->setCurrentIndex(0);

    panels.FillFormatLists();

    EXPECT_EQ(panels.cbb_pdfPageSize->count(), 13);
    EXPECT_EQ(panels.cbb_pdfPageSize->currentIndex(), 4);
    const auto items = [](const QComboBox *list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(panels.cbb_compressionTiff), (QStringList{"No Compression", "LZW Compression"}));
    EXPECT_EQ(panels.cbb_compressionTiff->currentIndex(), 1);
    EXPECT_EQ(items(panels.cbb_tgaCompression), (QStringList{"No Compression", "RLE Compression"}));
    EXPECT_EQ(panels.cbb_tgaCompression->currentIndex(), 1);
}

TEST(FormatPanelsTest, QualitySliderAndBoxAlwaysShowTheSameValueWithinTheRecordsRange)
{
    FormatPanels panels;
    // The slider and the box share the range of the record's quality option.
    const FormatOption *quality = FindFormatOption(ifJpg, QStringLiteral("quality"));
    EXPECT_EQ(panels.sldr_JpgQuality->minimum(), quality->minimum);
    EXPECT_EQ(panels.sldr_JpgQuality->maximum(), quality->maximum);
    EXPECT_EQ(panels.spet_jpgQuality->minimum(), quality->minimum);
    EXPECT_EQ(panels.spet_jpgQuality->maximum(), quality->maximum);
    EXPECT_EQ(panels.sldr_JpgQuality->value(), 80);
    EXPECT_EQ(shownText(panels.spet_jpgQuality), QStringLiteral("80"));
    EXPECT_EQ(panels.sldr_JpgQuality->singleStep(), 10);

    panels.sldr_JpgQuality->setValue(50);
    EXPECT_EQ(shownText(panels.spet_jpgQuality), QStringLiteral("50"));

    // Selecting all makes the typed "73" replace "50" instead of joining it.
    panels.spet_jpgQuality->selectAll();
    typeKeys(panels.spet_jpgQuality, QStringLiteral("73"));
    EXPECT_EQ(panels.sldr_JpgQuality->value(), 73);

    // An emptied box leaves the slider where it was.
    panels.spet_jpgQuality->selectAll();
    pressKey(panels.spet_jpgQuality, Qt::Key_Backspace);
    EXPECT_EQ(shownText(panels.spet_jpgQuality), QString());
    EXPECT_EQ(panels.sldr_JpgQuality->value(), 73);
}

// "In one document" and "Animated Gif": the name (and frame) boxes follow them, the rename panel
// is switched the other way, and the profile change comes last.
TEST(FormatPanelsTest, OneDocumentBoxesEnableTheirNameBoxesAndSwitchTheRenamePanel)
{
    struct Parts {
        QCheckBox *box;
        QLineEdit *name;
        // Only the gif case has a frame box; the others pass nullptr.
        QList<QWidget *> followers; // enabled exactly while the box is ticked
        GifFrameBox *frame;
    };
    struct Case {
        const char *name;
        TImageFormat format;
        std::function<Parts(FormatPanels &)> parts;
    };
    const Case cases[] = {
        {"pdf", ifPdf,
         [](FormatPanels &p) {
             return Parts{p.cb_pdfInOne, p.edt_pdfName, {p.lbl_pdfName, p.edt_pdfName}, nullptr};
         }},
        {"tiff", ifTiff,
         [](FormatPanels &p) {
             return Parts{p.cb_tiffInOne, p.edt_tiffName, {p.lbl_tiffName, p.edt_tiffName}, nullptr};
         }},
        {"gif", ifGif,
         [](FormatPanels &p) {
             return Parts{p.cbb_animatedGif,
                          p.edt_gifName,
                          {p.lbl_gifFileName, p.edt_gifName, p.lbl_GifFrame, p.se_GifFrame, p.lbl_GifMs},
                          p.se_GifFrame};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormatPanels panels;
        const Parts parts = c.parts(panels);
        QStringList heard;
        QObject::connect(&panels, &FormatPanels::renameEnabledChanged,
                         [&](bool enabled) { heard << (enabled ? "rename on" : "rename off"); });
        QObject::connect(&panels, &FormatPanels::profileChange, [&] { heard << "profile"; });
        // Checks the followers' enabled state, the name text, the frame text both through text()
        // and as shown, and the inOneDocument and documentName queries for the same format.
        const auto expectState = [&](bool ticked, const char *name, const char *frame) {
            for (QWidget *follower : parts.followers)
                EXPECT_EQ(follower->isEnabled(), ticked) << follower->objectName().toStdString();
            EXPECT_EQ(parts.name->text(), QLatin1String(name));
            if (parts.frame) {
                EXPECT_EQ(parts.frame->text(), QLatin1String(frame));
                EXPECT_EQ(shownText(parts.frame), QLatin1String(frame));
            }
            EXPECT_EQ(panels.inOneDocument(c.format), ticked);
            EXPECT_EQ(panels.documentName(c.format), QLatin1String(name));
        };

        // Unticked, the name and frame boxes read "None".
        expectState(false, "None", "None");

        parts.box->setChecked(true);
        // Ticking fills in "Untitled" and a 100 ms frame.
        expectState(true, "Untitled", "100");
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_TRUE(heard.contains("rename off"));
        EXPECT_FALSE(heard.contains("rename on"));
        // The profile change is emitted after the rename panel was switched.
        EXPECT_EQ(heard.last(), "profile");

        // documentName reads the edit as it stands, so a typed name shows at once.
        parts.name->setText(QStringLiteral("Trip"));
        EXPECT_EQ(panels.documentName(c.format), QStringLiteral("Trip"));

        heard.clear();
        parts.box->setChecked(false);
        // Unticking puts "None" back even after the name "Trip" was typed.
        expectState(false, "None", "None");
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_TRUE(heard.contains("rename on"));
        EXPECT_FALSE(heard.contains("rename off"));
        EXPECT_EQ(heard.last(), "profile");
    }

    FormatPanels panels;
    // A format without a one-document box reports false and an empty name.
    EXPECT_FALSE(panels.inOneDocument(ifJpg));
    EXPECT_EQ(panels.documentName(ifJpg), QString());
}

// Every setting whose change departs from the selected profile says so, also when code sets it,
// as settings loading and profile application do.
TEST(FormatPanelsTest, EverySettingSignalsAProfileChangeAlsoWhenSetFromCode)
{
    struct Case {
        const char *control;
        std::function<void(FormatPanels &)> change;
    };
    const Case cases[] = {
        {"sldr_JpgQuality", [](FormatPanels &p) { p.sldr_JpgQuality->setValue(30); }},
        {"spet_jpgQuality", [](FormatPanels &p) { p.spet_jpgQuality->setValue(31); }},
        {"cb_pdfInOne", [](FormatPanels &p) { p.cb_pdfInOne->setChecked(true); }},
        {"cbb_pdfPageSize", [](FormatPanels &p) { p.cbb_pdfPageSize->setCurrentIndex(8); }},
        {"cbb_compressionTiff", [](FormatPanels &p) { p.cbb_compressionTiff->setCurrentIndex(0); }},
        {"cb_tiffInOne", [](FormatPanels &p) { p.cb_tiffInOne->setChecked(true); }},
        {"cb_gifInterlaced", [](FormatPanels &p) { p.cb_gifInterlaced->setChecked(true); }},
        {"cbb_animatedGif", [](FormatPanels &p) { p.cbb_animatedGif->setChecked(true); }},
        {"se_GifFrame", [](FormatPanels &p) { p.se_GifFrame->setText(QStringLiteral("250")); }},
        {"cb_pngInterlaced", [](FormatPanels &p) { p.cb_pngInterlaced->setChecked(true); }},
        {"cbb_tgaCompression", [](FormatPanels &p) { p.cbb_tgaCompression->setCurrentIndex(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        FormatPanels panels;
        int changes = 0;
        QObject::connect(&panels, &FormatPanels::profileChange, [&] { ++changes; });
        c.change(panels);
        // At least one signal is needed; more are allowed, for instance when slider and box update
        // each other.
        EXPECT_GT(changes, 0);
    }

    // A document's name is not a setting of a profile.
    FormatPanels panels;
    // The box is ticked before the counter is connected, so its own signal is not counted and the
    // name edit is enabled.
    panels.cb_pdfInOne->setChecked(true);
    int changes = 0;
    QObject::connect(&panels, &FormatPanels::profileChange, [&] { ++changes; });
    panels.edt_pdfName->setText(QStringLiteral("Album"));
    EXPECT_EQ(changes, 0);
}

TEST(FormatPanelsTest, GifFrameBoxTextRoundTripsNoneAndMilliseconds)
{
    struct Case {
        const char *set;
        const char *text; // text() afterwards, which is also what the box shows
    };
    // Values below 100 become 100, values above 60000 become 60000, and non-digits or an empty
    // text become "None".
    const Case cases[] = {
        {"None", "None"},  {"155", "155"},     {"100", "100"},   {"60000", "60000"},
        {"50", "100"},     {"70000", "60000"}, {"abc", "None"}, {"", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        GifFrameBox box;
        // Each case starts from a number, so the "None" cases prove a reset from a value.
        box.setText(QStringLiteral("300"));
        box.setText(QLatin1String(c.set));
        EXPECT_EQ(box.text(), QLatin1String(c.text));
        EXPECT_EQ(shownText(&box), QLatin1String(c.text));
        EXPECT_EQ(box.isNone(), QLatin1String(c.text) == QLatin1String("None"));
    }
}

TEST(FormatPanelsTest, GifFrameBoxTakesOnlyDigitsUpToItsMaximumAndNeverStepsIntoNone)
{
    GifFrameBox box;
    box.setText(QStringLiteral("100"));
    // At the minimum of 100, stepping down stays at 100 instead of reaching "None".
    box.stepDown();
    EXPECT_EQ(box.text(), QStringLiteral("100"));

    box.selectAll();
    // The "x" is refused, and after "7000" the last "0" is refused too, because 70000 is above
    // 60000.
    typeKeys(&box, QStringLiteral("7x0000"));
    EXPECT_EQ(box.text(), QStringLiteral("7000"));

    // Whoever hears of the change to "None" already reads "None".
    QString heard;
    // The text is read inside the handler, so it shows what the box holds when the signal arrives.
    QObject::connect(&box, &QSpinBox::valueChanged, [&] { heard = box.text(); });
    box.setText(QStringLiteral("None"));
    EXPECT_EQ(heard, QStringLiteral("None"));
}

// A settings area as the window stacks it: the page control on top, the rest below.
class FormatPageHeightTest : public testing::Test {
protected:
    FormatPageHeightTest()
    {
        auto *layout = new QVBoxLayout(&area);
        // Without margins or spacing, the widget below starts exactly at the panels' top plus the
        // page height.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(panels);
        layout->addWidget(below);
        layout->addStretch(1);
        area.resize(320, 700);
        area.show();
    }
    // Delivers the posted layout requests, so geometry is applied without running an event loop.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

    QWidget area;
    // area is declared first, so it exists before these initializers take its address; both
    // children are deleted with it.
    FormatPanels *panels = new FormatPanels(&area);
    QWidget *below = new QWidget(&area);
};

struct PageCase {
    TImageFormat format;
    int height;
    const char *panel; // the page shown; nullptr for the empty one
};
// Heights at the default font; bmp and psd have no settings and show an empty page of height 0.
const PageCase kPageCases[] = {
    {ifJpg, 90, "gp_jpg"}, {ifPdf, 160, "gp_pdf"}, {ifTiff, 150, "gp_tiff"}, {ifGif, 170, "gp_gif"},
    {ifPng, 90, "gp_png"}, {ifTga, 89, "gp_tga"},  {ifBmp, 0, nullptr},      {ifPsd, 0, nullptr},
};

TEST_F(FormatPageHeightTest, EachFormatShowsItsPanelAtItsHeightAndTheSettingsBelowFollow)
{
    for (const PageCase &c : kPageCases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format));
        panels->showFormatPage(c.format);
        settle();
        EXPECT_EQ(panels->pageHeight(), c.height);
        EXPECT_EQ(panels->tabPagCtl->height(), c.height);
        EXPECT_EQ(below->y(), panels->y() + c.height);
        QWidget *page = panels->tabPagCtl->currentWidget();
        if (c.panel) {
            EXPECT_EQ(page->objectName(), QLatin1String(c.panel));
            // The page's minimum size hint must fit in the height it is given.
            EXPECT_LE(page->minimumSizeHint().height(), c.height) << "the content does not fit at 100 %";
        } else {
            // An empty page, so that no control hides in the collapsed area.
            EXPECT_TRUE(page->findChildren<QWidget *>().isEmpty());
        }
    }

    // A format without a page leaves the page control as it is.
    panels->showFormatPage(ifGif);
    // ifPcx has no page, so the gif page and its height stay.
    panels->showFormatPage(ifPcx);
    settle();
    EXPECT_EQ(panels->tabPagCtl->currentWidget(), panels->gp_gif);
    EXPECT_EQ(panels->pageHeight(), 170);
}

TEST_F(FormatPageHeightTest, ALargerFontGrowsThePageToWhatItsContentNeeds)
{
    QFont large = area.font();
    // With a font three times larger, each page takes the greater of its fixed height and what its
    // content needs, while the empty pages stay at 0.
    large.setPointSizeF(large.pointSizeF() * 3);
    area.setFont(large);
    for (const PageCase &c : kPageCases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format));
        panels->showFormatPage(c.format);
        settle();
        const int needed = panels->tabPagCtl->currentWidget()->minimumSizeHint().height();
        EXPECT_EQ(panels->pageHeight(), c.height == 0 ? 0 : qMax(c.height, needed));
        EXPECT_EQ(panels->tabPagCtl->height(), panels->pageHeight());
    }
    panels->showFormatPage(ifGif);
    settle();
    // The gif page needs more than its 170 at that font, so it must grow.
    EXPECT_GT(panels->pageHeight(), 170);
}

} // namespace
