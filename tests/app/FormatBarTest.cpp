/*
 * Google Test checks of FormatBar: one checkable button and one checkable menu action per format,
 * in format order, laid out left to right. Every way of choosing a format leaves only that
 * format's button down and its item checked, and formatClicked is emitted by all ways except
 * showFormat, even when the same format is chosen again. downButtons and checkedItems gather the
 * indices of checked controls, so expectations compare whole lists.
 */
#include "app/FormatBar.h"
#include "imagelist/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include <functional>

namespace {

// The loops assume formats 0 to 7 have controls and that later formats have none.
constexpr int kFormats = 8; // ifJpg … ifPsd

struct FormatNames {
    TImageFormat format;
    const char *buttonName;
    const char *buttonCaption;
    const char *itemName;
};
// The menu position of each item is checked against its enum value, so the table's format field
// doubles as an action index.
const FormatNames kNames[kFormats] = {
    {ifJpg, "ToJpeg", "To Jpeg", "Jpeg"}, {ifBmp, "ToBmp", "To Bmp", "Bmp"},     {ifPng, "ToPng", "To Png", "Png"},
    {ifPdf, "ToPdf", "To Pdf", "Pdf"},    {ifTga, "ToTga", "To Tga", "Tga"},     {ifTiff, "ToTiff", "To Tiff", "Tiff"},
    {ifGif, "ToGif", "To Gif", "Gif"},    {ifPsd, "ToPsd", "To Psd", "Psd"},
};

QList<int> downButtons(const FormatBar &bar)
{
    // Indices come out in ascending order, so a list of one value proves exactly one control is
    // down.
    QList<int> down;
    for (int f = 0; f < kFormats; ++f)
        if (bar.formatButton(TImageFormat(f))->isChecked())
            down << f;
    return down;
}

QList<int> checkedItems(const FormatBar &bar)
{
    QList<int> checked;
    for (int f = 0; f < kFormats; ++f)
        if (bar.formatItem(TImageFormat(f))->isChecked())
            checked << f;
    return checked;
}

TEST(FormatBarTest, HasOneButtonAndOneMenuItemPerFormatInFormatOrder)
{
    FormatBar bar;
    EXPECT_EQ(bar.objectName(), QStringLiteral("tlbFormat"));
    EXPECT_EQ(bar.convertToMenu()->title(), QStringLiteral("Convert &to"));
    ASSERT_EQ(bar.convertToMenu()->actions().size(), kFormats);
    bar.show();
    // Starting at -1 lets the first button sit at x 0.
    int previousRight = -1;
    for (const FormatNames &names : kNames) {
        SCOPED_TRACE(names.itemName);
        QAbstractButton *button = bar.formatButton(names.format);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), QLatin1String(names.buttonName));
        EXPECT_EQ(button->text(), QLatin1String(names.buttonCaption));
        EXPECT_EQ(button->accessibleName(), QLatin1String(names.buttonCaption));
        EXPECT_TRUE(button->isCheckable());
        // Left to right in format order, each at least its 100 % size.
        EXPECT_GT(button->x(), previousRight);
        EXPECT_GE(button->width(), 70);
        EXPECT_GE(button->height(), 45);
        previousRight = button->geometry().right();

        QAction *item = bar.formatItem(names.format);
        // The action's place in the menu must equal the format's enum value.
        EXPECT_EQ(item, bar.convertToMenu()->actions().at(names.format));
        EXPECT_EQ(item->objectName(), QLatin1String(names.itemName));
        EXPECT_EQ(item->text(), QLatin1String(names.itemName));
        EXPECT_TRUE(item->isCheckable());
    }
    // Index 8 is the first format without a control, and ifPcx gets neither a button nor an item.
    EXPECT_STREQ(formatArray[8], "Other");
    EXPECT_EQ(bar.formatButton(ifPcx), nullptr);
    EXPECT_EQ(bar.formatItem(ifPcx), nullptr);
}

// Every way of choosing a format leaves exactly its button down and its item checked; all but
// showFormat tell which format was chosen.
TEST(FormatBarTest, ChoosingAFormatPutsOnlyItsButtonDownAndChecksOnlyItsItem)
{
    struct Way {
        const char *name;
        std::function<void(FormatBar &, TImageFormat)> choose;
        // Whether formatClicked is expected; showFormat sets the selection without telling.
        bool tells;
    };
    const Way ways[] = {
        {"button click", [](FormatBar &bar, TImageFormat f) { bar.formatButton(f)->click(); }, true},
        {"menu item", [](FormatBar &bar, TImageFormat f) { bar.formatItem(f)->trigger(); }, true},
        // A screen reader's toggle, without a click.
        {"button toggle", [](FormatBar &bar, TImageFormat f) { bar.formatButton(f)->toggle(); }, true},
        {"press", [](FormatBar &bar, TImageFormat f) { bar.press(f); }, true},
        {"showFormat", [](FormatBar &bar, TImageFormat f) { bar.showFormat(f); }, false},
    };
    for (const Way &way : ways) {
        for (int f = 0; f < kFormats; ++f) {
            SCOPED_TRACE(testing::Message() << way.name << ", format " << f);
            FormatBar bar;
            // The bar starts at another format, (f + 3) % 8, so 6 starts at 1, and each choice
            // must move the selection rather than find it set.
            bar.showFormat(TImageFormat((f + 3) % kFormats));
            QList<int> told;
            // Each emission is recorded, so a duplicate emission would show up as an extra list
            // item.
            QObject::connect(&bar, &FormatBar::formatClicked, [&](TImageFormat chosen) { told << chosen; });

            way.choose(bar, TImageFormat(f));

            EXPECT_EQ(downButtons(bar), QList<int>{f});
            EXPECT_EQ(checkedItems(bar), QList<int>{f});
            EXPECT_EQ(told, way.tells ? QList<int>{f} : QList<int>{});
        }
    }
}

TEST(FormatBarTest, ChoosingTheShownFormatAgainKeepsItDownAndTellsAgain)
{
    FormatBar bar;
    QList<int> told;
    QObject::connect(&bar, &FormatBar::formatClicked, [&](TImageFormat chosen) { told << chosen; });

    // Clicking the down button again must not lift it, and each of the three choices emits again.
    bar.formatButton(ifGif)->click();
    bar.formatButton(ifGif)->click();
    bar.formatItem(ifGif)->trigger();

    EXPECT_EQ(downButtons(bar), QList<int>{ifGif});
    EXPECT_EQ(checkedItems(bar), QList<int>{ifGif});
    EXPECT_EQ(told, (QList<int>{ifGif, ifGif, ifGif}));
}

TEST(FormatBarTest, PressWorksWhileTheBarIsDisabledAndIgnoresFormatsWithoutAButton)
{
    FormatBar bar;
    bar.setEnabled(false);
    QList<int> told;
    QObject::connect(&bar, &FormatBar::formatClicked, [&](TImageFormat chosen) { told << chosen; });

    // press still works on a disabled bar.
    bar.press(ifTiff);
    // ifPcx has no button and ifIco none either, so neither call changes the selection or emits.
    bar.press(ifPcx);
    bar.showFormat(ifIco);

    EXPECT_EQ(told, QList<int>{ifTiff});
    EXPECT_EQ(downButtons(bar), QList<int>{ifTiff});
    EXPECT_EQ(checkedItems(bar), QList<int>{ifTiff});
}

} // namespace
