/*
 * Tests applying a skin file to a widget: its palette roles reach every colour group and the
 * children, and its style sheet is set. A skin is an INI-style text with optional [Palette] and
 * [StyleSheet] sections, read plain from an .ini file or qCompress-compressed from an .skn file.
 * One test feeds a shown window's children through style polishing, and another checks that
 * disabled text is dimmed yet keeps enough contrast. The last test gives bad files and checks that
 * ApplySkinFile returns false and leaves an earlier palette and style sheet unchanged. Each test
 * writes its files into the fixture's temporary folder through write().
 */
#include "engine/ui/SkinApplier.h"

#include "support/TestFiles.h"
#include "util/SkinFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A skin with a name, six palette roles and one style sheet rule. The tests write these bytes as
// they are to an .ini file, or through qCompress to an .skn file.
const QByteArray kSkin = "[Skin]\n"
                         "Name=Test\n"
                         "[Palette]\n"
                         "Window=#202124\n"
                         "WindowText=#e8eaed\n"
                         "Base=#101112\n"
                         "Text=#f0f0f0\n"
                         "Button=#303134\n"
                         "ButtonText=#ffffff\n"
                         "[StyleSheet]\n"
                         "QPushButton { padding: 0.3em 1em; }\n";

// Relative luminance contrast as WCAG defines it, to tell legible text from illegible.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        // Turns one 0..1 channel into linear light. Channels at or below the threshold are scaled
        // linearly, and those above follow the power curve.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // Weights the linear channels green-heavy, so pure white gives 1.0 and pure black gives
        // 0.0.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour always goes on top, so the ratio runs from 1 (equal colours) to 21. For
    // white on black, (1.0 + 0.05) / (0.0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class SkinApplierTest : public ::testing::Test {
protected:
    // Puts the content in a file of that name inside this test's own temporary folder and returns
    // the full path. QTemporaryDir removes the folder when the fixture is destroyed.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir_.path() + u'/' + name;
        WriteTestFile(path, content);
        return path;
    }
    QTemporaryDir dir_;
};

// Each role name the skin reader accepts must match a QPalette::ColorRole enumerator. keyToValue
// clears `known` for a name Qt does not define.
TEST_F(SkinApplierTest, EverySkinRoleIsAPaletteRole)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const QString &name : SkinPaletteRoles()) {
        bool known = false;
        roles.keyToValue(name.toLatin1().constData(), &known);
        EXPECT_TRUE(known) << name.toStdString();
    }
}

TEST_F(SkinApplierTest, AppliesPaletteInEveryStateAndStyleSheet)
{
    // The same content is tried plain as .ini and compressed as .skn, so both formats must give
    // the same palette and style sheet.
    for (const QString &name : {QStringLiteral("skin.ini"), QStringLiteral("skin.skn")}) {
        SCOPED_TRACE(name.toStdString());
        QWidget window;
        QPushButton *button = new QPushButton(QStringLiteral("OK"), &window);
        // Read before the skin is applied, so Highlight, which the skin does not name, can be
        // compared afterwards.
        const QColor untouchedHighlight = window.palette().color(QPalette::Active, QPalette::Highlight);
        const QString path = write(name, name.endsWith(QLatin1String(".skn")) ? qCompress(kSkin) : kSkin);

        ASSERT_TRUE(ApplySkinFile(window, path));

        const QPalette palette = window.palette();
        // The skin has no per-group entries, so each colour it names must be set for Active,
        // Inactive and Disabled alike.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(palette.color(group, QPalette::Window), QColor(0x20, 0x21, 0x24)) << group;
            EXPECT_EQ(palette.color(group, QPalette::Base), QColor(0x10, 0x11, 0x12)) << group;
        }
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor(0xf0, 0xf0, 0xf0));
        // Roles the skin does not name keep the window's colour.
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), untouchedHighlight);
        EXPECT_EQ(window.styleSheet(), QStringLiteral("QPushButton { padding: 0.3em 1em; }"));
        // Children take the window's palette.
        EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0x30, 0x31, 0x34));
    }
}

// The style sheet engine polishes children when the window is shown; the skin's colours must
// survive that, not only the window's own background.
TEST_F(SkinApplierTest, ChildrenKeepTheSkinColoursOnceShown)
{
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &window);
    // Applied before show(), so the style sheet polishing that show() sets off runs after the
    // skin.
    ASSERT_TRUE(ApplySkinFile(window, write(QStringLiteral("skin.ini"), kSkin)));
    window.show();
    // Runs the show and polish events before the children's palettes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0x10, 0x11, 0x12));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0xff, 0xff, 0xff));
}

// Disabled text must look disabled, yet stay readable on its background.
TEST_F(SkinApplierTest, DisabledTextIsDimmedButLegible)
{
    QWidget window;
    ASSERT_TRUE(ApplySkinFile(window, write(QStringLiteral("skin.ini"), kSkin)));
    const QPalette palette = window.palette();
    // Each text role paired with the background it is drawn on.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
    };
    for (const auto &[text, background] : pairs) {
        SCOPED_TRACE(text);
        const QColor bg = palette.color(QPalette::Disabled, background);
        // Both contrasts use the disabled background, so the comparison only reflects the change
        // in the text colour.
        const double enabled = contrast(palette.color(QPalette::Active, text), bg);
        const double disabled = contrast(palette.color(QPalette::Disabled, text), bg);
        // The disabled contrast must be under 80% of the enabled one (enabled 15 means disabled
        // below 12) and at least 3.0.
        EXPECT_LT(disabled, enabled * 0.8);
        EXPECT_GE(disabled, 3.0);
    }
}

TEST_F(SkinApplierTest, NextSkinReplacesTheStyleSheet)
{
    QWidget window;
    ASSERT_TRUE(ApplySkinFile(window, write(QStringLiteral("first.ini"), kSkin)));
    // The second skin has only a palette, so the first skin's style sheet must be cleared, not
    // carried over.
    ASSERT_TRUE(ApplySkinFile(window, write(QStringLiteral("second.ini"), "[Palette]\nWindow=#010203\n")));
    EXPECT_TRUE(window.styleSheet().isEmpty());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(1, 2, 3));

    // A skin of a style sheet alone leaves the palette as it is.
    const QPalette before = window.palette();
    ASSERT_TRUE(ApplySkinFile(window, write(QStringLiteral("third.ini"), "[StyleSheet]\nQLabel { margin: 1px; }")));
    EXPECT_EQ(window.palette(), before);
    EXPECT_EQ(window.styleSheet(), QStringLiteral("QLabel { margin: 1px; }"));
}

TEST_F(SkinApplierTest, BadSkinLeavesTheWindowUntouched)
{
    const QByteArray compressed = qCompress(kSkin);
    const QString huge = write(QStringLiteral("huge.skn"), compressed);
    // resize pads the valid compressed data with zero bytes up to 100 MB.
    ASSERT_TRUE(QFile(huge).resize(100 * 1000 * 1000));
    // A folder with a skin's extension, so it gets past any check on the name alone.
    const QString folder = dir_.path() + QStringLiteral("/folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"Missing", dir_.path() + QStringLiteral("/missing.skn")},
        {"Empty name", QString()},
        {"Wrong extension", write(QStringLiteral("skin.txt"), kSkin)},
        {"Corrupt", write(QStringLiteral("corrupt.skn"), QByteArray("\0\0\x01\0garbage garbage", 20))},
        {"Truncated", write(QStringLiteral("truncated.skn"), compressed.left(compressed.size() / 2))},
        {"Plain text as compressed", write(QStringLiteral("plain.skn"), kSkin)},
        {"Huge", huge},
        {"Folder", folder},
        {"No palette, no style sheet", write(QStringLiteral("empty.ini"), "[Skin]\nName=Nothing\n")},
    };
    // Each case gets a fresh window holding a palette and style sheet of its own, to compare
    // against after the failed call.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // A look set before, so that "untouched" is not merely "still the default".
        QPalette custom = window.palette();
        custom.setColor(QPalette::Window, QColor(9, 8, 7));
        window.setPalette(custom);
        window.setStyleSheet(QStringLiteral("QLabel { color: #123456; }"));

        EXPECT_FALSE(ApplySkinFile(window, c.path));
        EXPECT_EQ(window.palette(), custom);
        EXPECT_EQ(window.styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
    }
}

} // namespace
