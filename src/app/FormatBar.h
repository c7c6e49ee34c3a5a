#pragma once

#include "records/ConvertRecords.h"

#include <QToolBar>

#include <array>

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QMenu;

// The names of the window's formats, by TImageFormat; they make the buttons' and menu items'
// names and captions. "Other" has neither.
extern const std::array<const char *, 9> formatArray;

// The format toolbar `tlbFormat` and the "Convert &to" menu: one button and one radio item per
// output format, exactly one of each down, the two always showing the same format.
class FormatBar : public QToolBar {
    Q_OBJECT
public:
    explicit FormatBar(QWidget *parent = nullptr);

    // Titled "Convert &to", for the File menu.
    QMenu *convertToMenu() const { return convertTo_; }
    // Button "To Jpeg" … "To Psd" and item "Jpeg" … "Psd" of a format; nullptr past ifPsd.
    QAbstractButton *formatButton(TImageFormat format) const;
    QAction *formatItem(TImageFormat format) const;

    // Puts the format's button down and checks its item, telling no one.
    void showFormat(TImageFormat format);

signals:
    // The user chose a format by a button (FormatButtonClick) or by a menu item (FormatItemClick),
    // or code pressed a button.
    void formatClicked(TImageFormat format);

public slots:
    // As a click of the format's button, also while the bar is disabled.
    void press(TImageFormat format);

private:
    static constexpr size_t kButtonCount = 8; // ifJpg … ifPsd

    QButtonGroup *buttons_;
    bool showingFormat_ = false;
    int toggledDown_ = -1; // the button a toggle has just chosen, until its click (if any)
    QActionGroup *items_;
    QMenu *convertTo_;
};
