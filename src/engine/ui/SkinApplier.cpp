#include "engine/ui/SkinApplier.h"

#include "util/SkinFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QWidget>

namespace {

// Disabled text is the enabled text moved this far towards its background: clearly dimmed, yet
// still readable on light and on dark skins alike.
constexpr float kDisabledTextBlend = 0.45f;

QColor blend(const QColor &from, const QColor &to, float amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

QPalette skinPalette(QPalette palette, const SkinDefinition &skin)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto &[name, colour] : skin.palette) {
        bool known = false;
        const int role = roles.keyToValue(name.toLatin1().constData(), &known);
        if (known)
            palette.setColor(QPalette::All, QPalette::ColorRole(role), QColor(colour));
    }
    // A skin names one colour per role for every state; disabled controls need their own text
    // colour, or they would look enabled.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> textOnBackground[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
    };
    for (const auto &[text, background] : textOnBackground)
        palette.setColor(QPalette::Disabled, text,
                         blend(palette.color(QPalette::Active, text), palette.color(QPalette::Active, background),
                               kDisabledTextBlend));
    return palette;
}

} // namespace

bool ApplySkinFile(QWidget &window, const QString &skinName)
{
    const std::optional<SkinDefinition> skin = ReadSkinFile(skinName);
    if (!skin)
        return false;
    // Without this, the style sheet engine gives every child it polishes the application's
    // palette instead of the one inherited from the window, and the skin's colours would reach
    // only the window's own background. Only skins set style sheets in this program, so the
    // process-wide switch affects nothing else.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    if (!skin->palette.empty())
        window.setPalette(skinPalette(window.palette(), *skin));
    // Set even when empty, so that a skin without a style sheet also drops the previous one.
    window.setStyleSheet(skin->styleSheet);
    return true;
}
