#pragma once

#include "configurator/drawingset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tf_drow;
}

class QAction;
class QPainter;
class QPrinter;

namespace kvartson {

// The window f_drow: the drawing of the page enlarged to 928 x 653, without a
// frame. A click closes it; its context menu prints it. It is created once and
// only hidden between showings, so its figures stay as last written; the
// drawings group on the page writes them together with its own.
class DrawingWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DrawingWindow(QWidget *parent = nullptr);
    ~DrawingWindow() override;

    const DrawingSet &drawings() const { return m_drawings; }

    // The printer the print dialog starts from; it keeps the user's choices
    // from one print to the next. Made on first use: finding the system's
    // printers is slow, and most sessions never print a drawing.
    QPrinter *printer() const;
    QAction *printAction() const { return m_printAction; }

    // "Печать": the print dialog, then the window's client area scaled to the
    // page with its proportions kept. Cancelling prints nothing; a printer or
    // file that cannot be written is reported.
    void print();
    // Throws UserError when the printer cannot start.
    void printOn(QPrinter *printer);
    // The client area as the user sees it: the shown drawing with its figures,
    // painted as vectors so that paper gets sharp lines and text.
    void paintClientArea(QPainter *painter) const;

private:
    std::unique_ptr<Ui::Tf_drow> m_ui;
    mutable std::unique_ptr<QPrinter> m_printer;
    QAction *m_printAction;
    DrawingSet m_drawings;
};

} // namespace kvartson
