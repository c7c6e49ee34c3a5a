/*
 * Checks ResizePanel, whose controls choose between keeping the original size and fitting images
 * into a width and height box. The helpers give a readable text for a TResizeRequest and list the
 * eight controls that original size disables. The tests cover the defaults after construction and
 * after FillResampleList, and which controls each switch enables. They also cover the request
 * BuildResizeInfo builds from the controls, that every control emits profileChange even when set
 * from code, and the 200-pixel height that a larger font may grow.
 */
#include "app/ResizePanel.h"
#include "imagelist/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <sstream>

namespace {

// Writes the variant as text, so comparing two descriptions gives a readable failure. A
// TBySizeInfo prints each field, the empty state prints source size and any other alternative
// prints per cent. std::hex comes last, so it affects only the background.
std::string describe(const TResizeRequest &request)
{
    std::ostringstream out;
    if (const auto *box = std::get_if<TBySizeInfo>(&request))
        out << "box " << box->Width << "x" << box->Height << " unit " << int(box->Unit) << " resolution "
            << box->Resolution << " rule " << int(box->Rule) << " switch " << box->Switch << " mode "
            << int(box->Mode) << " filter " << box->Filter << " background " << std::hex << box->Background;
    else if (std::holds_alternative<std::monostate>(request))
        out << "source size";
    else
        out << "per cent";
    return out.str();
}

// Every control that original size switches off; cb_originalSize itself is left out because it
// stays usable.
QList<QWidget *> sizeControls(const ResizePanel &p)
{
    return {p.edt_resizeW, p.edt_resizeH,        p.lbl_X,           p.lbl_pixel,
            p.lbl_filter,  p.cbb_resampleFilter, p.cb_preserveRatio, p.cb_notResize};
}

void expectEnabled(const QList<QWidget *> &widgets, bool enabled)
{
    for (const QWidget *widget : widgets)
        EXPECT_EQ(widget->isEnabled(), enabled) << widget->objectName().toStdString();
}

TEST(ResizePanelTest, StartsAtOriginalSizeWithTheFillsDefaults)
{
    ResizePanel panel;
    QStringList filters;
    for (int i = 0; i < panel.cbb_resampleFilter->count(); ++i)
        filters << panel.cbb_resampleFilter->itemText(i);
    EXPECT_EQ(filters, (QStringList{"Nearest Neighbor (preserve hard edges)", "Bilinear",
                                    "Bicubic (best for smooth gradients)"}));
    // Index 1, Bilinear, is the default choice.
    EXPECT_EQ(panel.cbb_resampleFilter->currentIndex(), 1);
    EXPECT_TRUE(panel.cb_originalSize->isChecked());
    EXPECT_TRUE(panel.cb_preserveRatio->isChecked());
    EXPECT_TRUE(panel.cb_notResize->isChecked());
    // The box starts at 1024 by 768 and accepts 1 to 9999 on each side.
    EXPECT_EQ(panel.edt_resizeW->value(), 1024);
    EXPECT_EQ(panel.edt_resizeH->value(), 768);
    for (const QSpinBox *side : {panel.edt_resizeW, panel.edt_resizeH}) {
        EXPECT_EQ(side->minimum(), 1);
        EXPECT_EQ(side->maximum(), 9999);
    }
    EXPECT_EQ(panel.edt_resizeW->accessibleName(), QStringLiteral("Width"));
    EXPECT_EQ(panel.edt_resizeH->accessibleName(), QStringLiteral("Height"));
    // Original size starts checked, so every size control starts disabled.
    expectEnabled(sizeControls(panel), false);

    // The fill brings the list and the boxes back, not the sizes.
    panel.cbb_resampleFilter->setCurrentIndex(2);
    for (QCheckBox *box : {panel.cb_originalSize, panel.cb_preserveRatio, panel.cb_notResize})
        box->setChecked(false);
    panel.edt_resizeW->setValue(640);
    panel.FillResampleList();
    EXPECT_EQ(panel.cbb_resampleFilter->count(), 3);
    EXPECT_EQ(panel.cbb_resampleFilter->currentIndex(), 1);
    for (QCheckBox *box : {panel.cb_originalSize, panel.cb_preserveRatio, panel.cb_notResize})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(panel.edt_resizeW->value(), 640);
}

TEST(ResizePanelTest, OriginalSizeSwitchesTheSizeControlsAndSignalsAProfileChange)
{
    ResizePanel panel;
    int changes = 0;
    // Changes made from code also emit, so each check should see at least one signal.
    QObject::connect(&panel, &ResizePanel::profileChange, [&] { ++changes; });

    panel.cb_originalSize->setChecked(false);
    expectEnabled(sizeControls(panel), true);
    EXPECT_GT(changes, 0);

    changes = 0;
    panel.cb_originalSize->setChecked(true);
    expectEnabled(sizeControls(panel), false);
    // Checking original size disables the size controls but leaves the box itself usable.
    EXPECT_TRUE(panel.cb_originalSize->isEnabled());
    EXPECT_GT(changes, 0);
}

TEST(ResizePanelTest, SetResizePanelEnabledSwitchesOriginalSizeAndWhatItLeavesFree)
{
    struct Case {
        bool enabled;
        bool originalSize;
        bool sizeControlsEnabled;
    };
    // Size controls are usable only when the panel is enabled and original size is off. Original
    // size itself follows the panel flag alone.
    const Case cases[] = {
        {false, true, false},
        {false, false, false},
        {true, true, false},
        {true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", original size " << c.originalSize);
        ResizePanel panel;
        panel.cb_originalSize->setChecked(c.originalSize);
        // Switching to the opposite state first makes the second call a real change in every case.
        panel.SetResizePanelEnabled(!c.enabled);
        panel.SetResizePanelEnabled(c.enabled);
        EXPECT_EQ(panel.cb_originalSize->isEnabled(), c.enabled);
        expectEnabled(sizeControls(panel), c.sizeControlsEnabled);
    }
}

TEST(ResizePanelTest, ADisabledPanelStaysDisabledWhenSettingsClearOriginalSize)
{
    ResizePanel panel;
    panel.SetResizePanelEnabled(false);
    // Settings that clear original size must not re-enable controls in a disabled panel. Enabling
    // the panel afterwards does enable them, because original size is now off.
    panel.cb_originalSize->setChecked(false);
    expectEnabled(sizeControls(panel), false);

    panel.SetResizePanelEnabled(true);
    expectEnabled(sizeControls(panel), true);
}

TEST(ResizePanelTest, BuildResizeInfoGivesTheRequestTheControlsShow)
{
    // Builds the expected request with the fields these cases expect to stay fixed: pixels,
    // resolution -1, no switch and background 0x00FFFFFF.
    const auto box = [](float width, float height, quint8 rule, quint8 mode, qint32 filter) {
        TBySizeInfo info;
        info.Width = width;
        info.Height = height;
        info.Unit = ruPixels;
        info.Resolution = -1;
        info.Rule = rule;
        info.Switch = false;
        info.Mode = mode;
        info.Filter = filter;
        info.Background = 0x00FFFFFF;
        return info;
    };
    struct Case {
        const char *name;
        std::function<void(ResizePanel &)> set;
        TResizeRequest expected;
    };
    // Preserve ratio picks rrFit when checked and rrFitAndPad when not, and the no-resize box
    // picks rmOnlyShrink or rmAlways. The filter index is used as the rf value, so the list order
    // must match the enum, and index -1 falls back to rfBilinear. A disabled panel is still read
    // as its controls show.
    const Case cases[] = {
        {"original size", {}, std::monostate{}},
        {"fit, only shrink, bicubic",
         [](ResizePanel &p) {
             p.cb_originalSize->setChecked(false);
             p.edt_resizeW->setValue(800);
             p.edt_resizeH->setValue(600);
             p.cbb_resampleFilter->setCurrentIndex(rfBicubic);
         },
         box(800, 600, rrFit, rmOnlyShrink, rfBicubic)},
        {"pad on white, always, nearest",
         [](ResizePanel &p) {
             p.cb_originalSize->setChecked(false);
             p.cb_preserveRatio->setChecked(false);
             p.cb_notResize->setChecked(false);
             p.cbb_resampleFilter->setCurrentIndex(rfNearest);
         },
         box(1024, 768, rrFitAndPad, rmAlways, rfNearest)},
        {"no filter selected gives bilinear",
         [](ResizePanel &p) {
             p.cb_originalSize->setChecked(false);
             p.cbb_resampleFilter->setCurrentIndex(-1);
         },
         box(1024, 768, rrFit, rmOnlyShrink, rfBilinear)},
        {"read from a disabled panel",
         [](ResizePanel &p) {
             p.cb_originalSize->setChecked(false);
             p.edt_resizeW->setValue(300);
             p.edt_resizeH->setValue(9999);
             p.SetResizePanelEnabled(false);
         },
         box(300, 9999, rrFit, rmOnlyShrink, rfBilinear)},
        {"original size in a disabled panel",
         [](ResizePanel &p) { p.SetResizePanelEnabled(false); }, std::monostate{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResizePanel panel;
        // The original size case has no setter and checks the untouched defaults.
        if (c.set)
            c.set(panel);
        EXPECT_EQ(describe(panel.BuildResizeInfo()), describe(c.expected));
    }
}

TEST(ResizePanelTest, EverySettingSignalsAProfileChangeAlsoWhenSetFromCode)
{
    struct Case {
        const char *control;
        std::function<void(ResizePanel &)> change;
    };
    const Case cases[] = {
        {"cb_originalSize", [](ResizePanel &p) { p.cb_originalSize->setChecked(false); }},
        {"edt_resizeW", [](ResizePanel &p) { p.edt_resizeW->setValue(10); }},
        {"edt_resizeH", [](ResizePanel &p) { p.edt_resizeH->setValue(10); }},
        {"cbb_resampleFilter", [](ResizePanel &p) { p.cbb_resampleFilter->setCurrentIndex(2); }},
        {"cb_preserveRatio", [](ResizePanel &p) { p.cb_preserveRatio->setChecked(false); }},
        {"cb_notResize", [](ResizePanel &p) { p.cb_notResize->setChecked(false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        ResizePanel panel;
        int changes = 0;
        QObject::connect(&panel, &ResizePanel::profileChange, [&] { ++changes; });
        // Each case builds a fresh panel, so the signal counted can only come from this one
        // change.
        c.change(panel);
        EXPECT_GT(changes, 0);
    }
}

TEST(ResizePanelTest, IsTwoHundredPixelsHighUnlessALargerFontNeedsMore)
{
    QWidget area;
    auto *panel = new ResizePanel(&area);
    auto *layout = new QVBoxLayout(&area);
    layout->addWidget(panel);
    layout->addStretch(1);
    area.resize(400, 800);
    area.show();
    // With the default font the panel is exactly 200 pixels high.
    EXPECT_EQ(panel->height(), 200);

    QFont large = area.font();
    large.setPointSizeF(large.pointSizeF() * 3);
    area.setFont(large);
    // Layout requests are flushed so the height reflects the new font.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(panel->height(), 200);
    EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
}

} // namespace
