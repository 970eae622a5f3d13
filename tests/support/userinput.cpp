/*
 * Drives lookup lists, text fields and file dialogs with simulated clicks and key events; the
 * drop-down helpers wait for the list to open or close before they return.
 */
#include "support/userinput.h"

#include "catalogue/lookuplist.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

namespace kvartson::test {

void openDropDown(LookupList *list)
{
    // Returns early and leaves an open list as it is; the click below is there only to open it.
    if (list->isDropDownVisible())
        return;
    QStyleOptionComboBox option;
    option.initFrom(list);
    // Described as an editable combo box with all subcontrols, so the style reports the arrow
    // rectangle for this kind of list.
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QTRY_VERIFY(list->isDropDownVisible());
}

void pick(LookupList *list, const QString &text)
{
    openDropDown(list);
    QTableView *view = list->dropDownView();
    const QAbstractItemModel *model = view->model();
    const int column = list->dataset()->columnIndex(list->listColumn());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (index.data().toString() == text) {
            // Scrolled into view first, so visualRect lies inside the viewport and the click lands
            // on the row.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
            QTRY_VERIFY(!list->isDropDownVisible());
            return;
        }
    }
    // Reached only when no row in the list column matches exactly.
    QFAIL(qPrintable(QStringLiteral("no row '%1' in %2").arg(text, list->objectName())));
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        const QString key(character);
        // The character goes in the event text with Key_unknown, so no key code is needed.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

void clickInto(LookupList *list)
{
    // Five pixels in from the left edge, halfway down, inside the field.
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(5, list->lineEdit()->height() / 2));
}

void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace kvartson::test
