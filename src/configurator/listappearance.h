#pragma once

#include "catalogue/lookuplist.h"

#include <QColor>

class QLabel;

namespace kvartson {

// Drop-down rows of items out of stock: silver in most lists, red in the
// filler-cap and coupling lists.
inline const QColor outOfStockSilver{192, 192, 192};
inline const QColor outOfStockRed{255, 0, 0};

// Enabled lists have the window background and a black label; disabled ones the
// button-face background and a silver label.
void setListEnabled(LookupList *list, QLabel *label, bool enabled);
void setLabelEnabledLook(QLabel *label, bool enabled);

// A component list: shows `description`, accepts typing and drops down on a
// click; rows and width 0 keep the list's defaults.
LookupList::Settings componentListSettings(int rows = 0, int width = 0, const QColor &outOfStock = outOfStockSilver);
// A type list: pick-only, showing the given column, no stock colours.
LookupList::Settings typeListSettings(const QString &column);

} // namespace kvartson
