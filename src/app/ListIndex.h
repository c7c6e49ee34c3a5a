#pragma once

#include <QComboBox>

// Selects an entry of a list by a stored index; an index the list does not have (a hand-edited
// settings file, a profile of another version) leaves the list as it is.
inline void SelectListIndex(QComboBox *list, qint32 index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}
