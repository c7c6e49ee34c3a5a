/*
 * Gives the GIF delay spin box an extra "None" state at 99, one below the 100 ms minimum. The spin
 * box's special-value text shows that state, and setText drops it from the range while a number is
 * set.
 */
#include "app/GifFrameBox.h"

namespace {

constexpr int kNoneValue = GifFrameBox::kMinimum - 1;

} // namespace

const QString GifFrameBox::kNoneText = QStringLiteral("None");

GifFrameBox::GifFrameBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(kNoneValue, kMaximum);
    setSpecialValueText(tr("None"));
    setValue(kNoneValue);
}

QString GifFrameBox::text() const
{
    return isNone() ? kNoneText : QString::number(value());
}

void GifFrameBox::setText(const QString &text)
{
    bool isNumber = false;
    const int milliseconds = text.toInt(&isNumber);
    if (!isNumber) {
        // The special text first, so that whoever hears of the change reads "None".
        setMinimum(kNoneValue);
        setSpecialValueText(tr("None"));
        setValue(kNoneValue);
        return;
    }
    // The value is set before the minimum rises, so it moves once, straight to the number, rather
    // than first being pushed up to 100; "50" gives 100.
    setValue(qBound(kMinimum, milliseconds, kMaximum));
    setSpecialValueText(QString());
    setMinimum(kMinimum);
}
