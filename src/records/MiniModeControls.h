#pragma once

#include <QString>

// The two controls a caller lends the engine when it runs a job in cmMiniMode: a progress bar
// stepped once per converted source and a label that shows the file being converted. The window
// implements them with its widgets; the engine sees only these interfaces.
class MiniProgressBar {
public:
    virtual ~MiniProgressBar() = default;
    virtual void stepIt() = 0;
};

class MiniFileLabel {
public:
    virtual ~MiniFileLabel() = default;
    virtual void setCaption(const QString &text) = 0;
    // Width in pixels of text in the label's font, and the label's own width.
    virtual int textWidth(const QString &text) const = 0;
    virtual int width() const = 0;
};
