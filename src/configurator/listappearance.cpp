/*
 * Sets how the configurator's lookup lists look and behave. The label and list helpers grey out or
 * restore a list together with its caption, and the two settings builders give component lists and
 * type lists their common setup.
 */
#include "configurator/listappearance.h"

#include "catalogue/lookuplist.h"

#include <QLabel>

namespace kvartson {

void setLabelEnabledLook(QLabel *label, bool enabled)
{
    // A list without a caption passes null, and only the list changes.
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : QColor(192, 192, 192));
    label->setPalette(palette);
}

void setListEnabled(LookupList *list, QLabel *label, bool enabled)
{
    list->setListEnabled(enabled);
    setLabelEnabledLook(label, enabled);
}

} // namespace kvartson

namespace kvartson {

LookupList::Settings componentListSettings(int rows, int width, const QColor &outOfStock)
{
    LookupList::Settings settings;
    settings.listColumn = QStringLiteral("description");
    settings.rows = rows;
    settings.width = width;
    settings.dropDownOnClick = true;
    settings.outOfStock = outOfStock;
    return settings;
}

// Only the shown column and pick-only are set; every other setting stays at LookupList's defaults.
LookupList::Settings typeListSettings(const QString &column)
{
    LookupList::Settings settings;
    settings.listColumn = column;
    settings.pickOnly = true;
    return settings;
}

} // namespace kvartson
