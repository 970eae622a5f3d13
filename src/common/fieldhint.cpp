/*
 * Gives a field's hint label its look once, then shows or hides it according to its text.
 */
#include "common/fieldhint.h"

#include <QLabel>

namespace kvartson::FieldHint {

void setUp(QLabel *hint)
{
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    hint->setPalette(palette);
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    // The hint stays hidden until show() gets a non-empty text.
    hint->hide();
}

void show(QLabel *hint, const QString &text)
{
    hint->setText(text);
    hint->setVisible(!text.isEmpty());
}

} // namespace kvartson::FieldHint
