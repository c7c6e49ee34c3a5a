#pragma once

#include <QSpinBox>

// The frame-delay box of the GIF panel, in milliseconds. Besides a number it has a state of its
// own, "None", which it shows while no animated GIF is asked for; the settings file stores the
// box by its text, so text() and setText() take and give exactly "None" or the digits.
//
// "None" sits one below the lowest delay, so that the spin box's special-value text can show it;
// while a number is shown the lowest delay is the minimum, so the arrows never step into "None".
class GifFrameBox : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int kMinimum = 100;   // milliseconds
    static constexpr int kMaximum = 60000; // five digits at most
    static const QString kNoneText;

    explicit GifFrameBox(QWidget *parent = nullptr);

    bool isNone() const { return minimum() < kMinimum && value() == minimum(); }
    // "None", or the milliseconds shown. Hides QAbstractSpinBox::text(), which gives the shown and
    // possibly translated text.
    QString text() const;
    // "None" (or anything that is not a number) shows "None"; a number shows that many
    // milliseconds, brought into 100..60000.
    void setText(const QString &text);
};
