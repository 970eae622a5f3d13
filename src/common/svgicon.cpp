/*
 * Renders an SVG resource into 16- and 32-pixel pixmaps and puts both in one icon.
 */
#include "common/svgicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kvartson {

QIcon svgIcon(const QString &resource)
{
    QSvgRenderer renderer(resource);
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // Cleared first because a new pixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kvartson
