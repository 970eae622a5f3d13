#pragma once

#include "catalogue/reportlines.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class Tf_report;
}

class QLineEdit;
class QToolButton;

namespace kvartson {

class GridFindDialog;
class LineDialog;
class ReportLinesModel;
class SpecificationGrid;

// The program-wide next specification line number, kept by the main window.
struct LineNumbering
{
    std::function<int()> next;
    std::function<void(int)> setNext;
};

// The specification window f_report: the lines of report with their total,
// a discount in percent, hand-made lines added and edited through the line
// dialog f_ad. The window holds no lines of its own: every change is stored
// and the lines are read back. Every line carries the discount in force,
// whatever the order of the user's steps: the lines of a build, a line added
// or edited. The discount field is read when its editing ends (Enter, leaving
// it); a text that is no valid discount leaves the last valid one in force and
// is explained beside the field.
class SpecificationWindow : public QDialog
{
    Q_OBJECT

public:
    SpecificationWindow(const QSqlDatabase &db, LineNumbering numbering, QWidget *parent = nullptr);
    ~SpecificationWindow() override;

    // Where the line dialog comes from: it is made when a line is first
    // added or changed, and the same one is given every time after.
    void setLineDialog(std::function<LineDialog *()> dialog);

    // Prices the lines with the discount in force, reads them and opens the
    // window (modal; returns at once) on the last line. The field shows the
    // discount in force.
    void showLines();

    // The discount in percent that a text of the discount field means: 0 for
    // an empty text. Throws UserError for a text that is not a number and for
    // a discount above 100.
    static double discountOf(const QString &text);

    // The discount in force, in percent.
    double discount() const { return m_discount; }
    // Puts a discount in force and shows it in the field; the lines take it
    // when they are next shown.
    void setDiscount(double percent);

    SpecificationGrid *grid() const;
    ReportLinesModel *linesModel() const { return m_model; }
    QLineEdit *discountField() const;
    // The print button stays disabled until the report preview is connected:
    // it then enables it and listens to printRequested().
    QToolButton *printButton() const;

signals:
    void printRequested();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void reload();
    void showStored(const QList<ReportLine> &lines);
    void moveToLastLine();
    void onDiscountEdited();
    void showDiscount();
    void onAddLine();
    void onEditLine();
    void showFindDialog();
    void findNext();

    std::unique_ptr<Ui::Tf_report> m_ui;
    ReportLines m_lines;
    LineNumbering m_numbering;
    ReportLinesModel *m_model = nullptr;
    std::function<LineDialog *()> m_lineDialog;
    GridFindDialog *m_find = nullptr;
    double m_discount = 0.0;
    // Whether the grid shows the lines as last read or written, after no
    // change that failed half way.
    bool m_shownAreStored = false;
};

} // namespace kvartson
