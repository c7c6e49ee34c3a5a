#pragma once

#include <QWidget>

class QLabel;

// The tip shown in the middle of the empty image list: an "add" picture and two lines of text.
// A click on any part of it asks for files. It keeps itself centred in its parent (the view's
// viewport) when that is resized.
class ImageListTip : public QWidget {
    Q_OBJECT
public:
    explicit ImageListTip(QWidget *parent);

    QLabel *imageAdd;
    QLabel *lbl_Tip;
    QLabel *lbl_dragTip;

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centre();
};
