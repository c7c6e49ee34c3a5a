#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QString>

// Controls made with the name the window's code and skins know them by and the name a screen
// reader says.
template <typename Widget>
Widget *NamedControl(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

inline QCheckBox *NamedCheckBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = NamedControl<QCheckBox>(name, caption, parent);
    box->setText(caption);
    return box;
}

inline QLabel *NamedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
