#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace kvartson {

// The platform's own style, drawn without Qt's image format plugins. Qt 6.4
// reads a picture of its own by asking every image format plugin whether it
// reads it, which loads them all (GIF, ICO, JPEG and SVG, with libjpeg) before
// its own PNG reader answers: once for the overflow arrow that a menu bar
// makes in its constructor, though the arrow shows only when the menu no
// longer fits its window, and once for the picture Fusion frames a group box
// with. The arrow is read when first drawn; Fusion's group box frame is drawn
// as Fusion draws it, from the same picture read by its own reader.
class ApplicationStyle : public QProxyStyle
{
public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QPixmap m_groupBoxFrame;
};

} // namespace kvartson
