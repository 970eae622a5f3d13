#include "common/captions.h"

#include <QGroupBox>

namespace kvartson {

void makeCaptionBold(QGroupBox *group)
{
    // The controls are given their regular font before the caption turns
    // bold, so that the bold font stops at them instead of reaching every
    // control inside and being taken back again: each change of a font
    // measures its widget's texts anew.
    for (QWidget *child : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QFont regular = child->font();
        regular.setBold(false);
        child->setFont(regular);
    }
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
}

} // namespace kvartson
