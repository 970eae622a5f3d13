#pragma once

#include "circuit/circuitlayout.h"
#include "circuit/circuitmodel.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tf_circuit;
}

class QPrinter;

namespace kvartson {

class CircuitView;

// The window f_circuit: the unit's circuit diagram, fitted to the window or
// zoomed, printed, or saved as PDF and SVG. It shows whatever diagram it is
// given and tells which scheme codes lacked a symbol and were drawn plain.
class CircuitWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CircuitWindow(QWidget *parent = nullptr);
    ~CircuitWindow() override;

    void setCircuit(CircuitModel model);
    const CircuitModel &circuit() const { return m_model; }

    // The shown scale, pixels to the millimetre, and whether it follows the window.
    double zoom() const;
    bool fitsWindow() const;
    void fitToWindow();
    void zoomBy(double factor);

    // Throw UserError when the file or printer cannot be written.
    void printOn(QPrinter *printer);
    void saveAs(const QString &path); // PDF or SVG by the extension

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void print();
    void askAndSave(const QString &suffix);
    void refit();
    void showZoom();

    std::unique_ptr<Ui::Tf_circuit> m_ui;
    CircuitView *m_view;
    CircuitModel m_model;
    CircuitLayout m_layout;
    std::unique_ptr<QPrinter> m_printer;
    QString m_folder;
};

} // namespace kvartson
