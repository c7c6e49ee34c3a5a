/*
 * Builds the format toolbar and its matching "Convert to" menu from formatArray. Each of the first
 * kButtonCount formats gets an exclusive checkable tool button and an exclusive checkable menu
 * item, both keyed by the format's index. Every user choice, whether a click, a toggle or a menu
 * item, goes through press, which shows the format in both places and emits formatClicked.
 * showFormat only marks the format, and showingFormat_ makes the toggle handler ignore it.
 * toggledDown_ keeps a toggle and the click that follows it from counting twice.
 */
#include "app/FormatBar.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

#include <utility>

// The untranslated names become object names and translation sources. The constructor takes each
// entry's index as its TImageFormat value.
const std::array<const char *, 9> formatArray = {
    QT_TRANSLATE_NOOP("FormatBar", "Jpeg"), QT_TRANSLATE_NOOP("FormatBar", "Bmp"),
    QT_TRANSLATE_NOOP("FormatBar", "Png"),  QT_TRANSLATE_NOOP("FormatBar", "Pdf"),
    QT_TRANSLATE_NOOP("FormatBar", "Tga"),  QT_TRANSLATE_NOOP("FormatBar", "Tiff"),
    QT_TRANSLATE_NOOP("FormatBar", "Gif"),  QT_TRANSLATE_NOOP("FormatBar", "Psd"),
    QT_TRANSLATE_NOOP("FormatBar", "Other"),
};

namespace {

// The buttons' size at 100 %; a larger font makes them larger.
constexpr QSize kButtonSize(70, 45);

} // namespace

FormatBar::FormatBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("tlbFormat"));
    setWindowTitle(tr("Format"));
    setAccessibleName(windowTitle());
    setMovable(false);
    setFloatable(false);

    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    convertTo_ = new QMenu(tr("Convert &to"), this);
    convertTo_->setObjectName(QStringLiteral("mni_convertTo"));
    items_ = new QActionGroup(convertTo_);
    items_->setExclusive(true);

    for (size_t i = 0; i < kButtonCount; ++i) {
        const auto format = TImageFormat(i);
        const QString name = QLatin1String(formatArray[i]);
        const QString caption = tr(formatArray[i]);

        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("To") + name);
        button->setText(tr("To %1").arg(caption));
        button->setAccessibleName(button->text());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumSize(kButtonSize);
        // The button's id is the format's index, so buttons_->button(format) finds it.
        buttons_->addButton(button, int(i));
        addWidget(button);

        QAction *item = convertTo_->addAction(caption);
        item->setObjectName(name);
        item->setCheckable(true);
        // Items are added in format order, which lets formatItem index items_->actions() by
        // format.
        items_->addAction(item);
        connect(item, &QAction::triggered, this, [this, format] { press(format); });
    }
    // A click chooses its format, also the one shown. A screen reader toggles a button down
    // without a click; that chooses too, and a click that follows the toggle at once is the same
    // choice. A button put down by showFormat chooses nothing.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool down) {
        if (!down || showingFormat_)
            return;
        toggledDown_ = id;
        // The mark is cleared on the next event-loop turn, so only a click delivered right after
        // the toggle is absorbed.
        QTimer::singleShot(0, this, [this] { toggledDown_ = -1; });
        press(TImageFormat(id));
    });
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on "To Png" (id 2) first toggles it down, which presses and marks 2. The click
        // then finds 2 here and does not press again. A click on a button already down gives no
        // toggle, so the mark is -1 and it presses.
        if (std::exchange(toggledDown_, -1) != id)
            press(TImageFormat(id));
    });
    // Jpeg starts shown without emitting formatClicked.
    showFormat(ifJpg);
}

QAbstractButton *FormatBar::formatButton(TImageFormat format) const
{
    return buttons_->button(format);
}

QAction *FormatBar::formatItem(TImageFormat format) const
{
    return format < kButtonCount ? items_->actions().at(format) : nullptr;
}

void FormatBar::showFormat(TImageFormat format)
{
    if (format >= kButtonCount)
        return;
    // The rollback restores the earlier value on return. The toggle that setChecked sends
    // synchronously therefore sees the flag and chooses nothing.
    const QScopedValueRollback showing(showingFormat_, true);
    formatButton(format)->setChecked(true);
    formatItem(format)->setChecked(true);
}

void FormatBar::press(TImageFormat format)
{
    // Formats without a button are ignored, and nothing is emitted for them.
    if (format >= kButtonCount)
        return;
    showFormat(format);
    emit formatClicked(format);
}
