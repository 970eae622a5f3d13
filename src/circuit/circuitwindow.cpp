/*
 * Shows one circuit in a dialog and drives its zoom, printing and saving. The window keeps its own
 * copy of the model and its layout and passes pointers to both to a CircuitView inside a scroll
 * area; the view sizes itself to the layout bounds times the zoom and paints through paintCircuit.
 * While the Fit button is checked, the zoom is recomputed on each setCircuit, resize and show.
 * zoomBy unchecks Fit and keeps the point in the middle of the window in place. Printing and
 * saving run inside guarded.
 */
#include "circuit/circuitwindow.h"

#include "circuit/circuitpainter.h"
#include "common/errorguard.h"
#include "common/usererror.h"
#include "ui_circuitwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>

namespace kvartson {

namespace {

// Both fitted and stepped zooms are clamped to this range.
constexpr double minimumZoom = 0.5;   // pixels to the millimetre
constexpr double maximumZoom = 40.0;

} // namespace

// The diagram at a scale, white, as large as the scale makes it.
class CircuitView : public QWidget
{
public:
    // Created without a parent; the scroll area takes ownership once it is set as its widget.
    explicit CircuitView(CircuitWindow *window) : QWidget(nullptr), m_window(window)
    {
        setObjectName(QStringLiteral("CircuitView"));
    }
    // Stores the pointers without copying, so the model and layout must outlive the view's use of
    // them; the window's members serve that. The widget takes the diagram's size at this zoom, for
    // example 300 mm at 5 px/mm becomes 1500 px.
    void display(const CircuitModel *model, const CircuitLayout *layout, double zoom)
    {
        m_model = model;
        m_layout = layout;
        m_zoom = zoom;
        resize(int(layout->bounds.width() * zoom), int(layout->bounds.height() * zoom));
        update();
    }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Before the first display there is nothing to draw.
        if (!m_model)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white); // paper, whatever the scroll area's own background
        // Because the widget's size is the bounds times the zoom, fitting the diagram into the
        // whole widget yields that zoom, apart from the truncation to whole pixels.
        paintCircuit(painter, *m_model, *m_layout, QRectF(rect()));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Without Ctrl, the event is left to the scroll area to scroll. With Ctrl, an upward step
        // zooms by 1.25 and anything else by 0.8.
        if (!(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        m_window->zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
        event->accept();
    }

private:
    CircuitWindow *m_window;
    const CircuitModel *m_model = nullptr;
    const CircuitLayout *m_layout = nullptr;
    double m_zoom = 1;
};

CircuitWindow::CircuitWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tf_circuit>()), m_view(new CircuitView(this)),
      m_folder(QDir::currentPath())
{
    m_ui->setupUi(this);
    setSizeGripEnabled(true);
    m_ui->CircuitScroll->setWidget(m_view);
    m_ui->CircuitScroll->setBackgroundRole(QPalette::Dark);
    m_ui->MissingSymbolsLabel->hide();
    // The window starts in fit mode.
    m_ui->FitButton->setChecked(true);

    connect(m_ui->FitButton, &QToolButton::clicked, this, [this](bool checked) {
        if (checked)
            fitToWindow();
        else
            m_ui->FitButton->setChecked(true); // fitting is left by zooming
    });
    connect(m_ui->ZoomInButton, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(m_ui->ZoomOutButton, &QToolButton::clicked, this, [this] { zoomBy(0.8); });
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, [this] { zoomBy(1.25); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, [this] { zoomBy(0.8); });
    connect(m_ui->PrintButton, &QToolButton::clicked, this, &CircuitWindow::print);
    connect(m_ui->SavePdfButton, &QToolButton::clicked, this, [this] { askAndSave(QStringLiteral("pdf")); });
    connect(m_ui->SaveSvgButton, &QToolButton::clicked, this, [this] { askAndSave(QStringLiteral("svg")); });
}

CircuitWindow::~CircuitWindow() = default;

void CircuitWindow::setCircuit(CircuitModel model)
{
    m_model = std::move(model);
    // The layout is rebuilt from the new model and fit mode is turned back on before redisplaying.
    m_layout = layOutCircuit(m_model);
    if (m_model.missingSymbols.isEmpty()) {
        m_ui->MissingSymbolsLabel->hide();
    } else {
        m_ui->MissingSymbolsLabel->setText(
            QStringLiteral("Нет символа для схем распределителей: %1. Они нарисованы как трехпозиционные "
                           "распределители с кодом схемы; символы кладут в папку %2.")
                .arg(m_model.missingSymbols.join(QStringLiteral(", ")),
                     QDir::toNativeSeparators(QStringLiteral("Images/circuit"))));
        m_ui->MissingSymbolsLabel->show();
    }
    m_ui->FitButton->setChecked(true);
    refit();
}

double CircuitWindow::zoom() const
{
    return m_view->zoom();
}

bool CircuitWindow::fitsWindow() const
{
    return m_ui->FitButton->isChecked();
}

void CircuitWindow::fitToWindow()
{
    m_ui->FitButton->setChecked(true);
    refit();
}

void CircuitWindow::refit()
{
    // With empty bounds there is nothing to scale, and the view keeps what it last showed.
    if (m_layout.bounds.isEmpty())
        return;
    double zoom = m_view->zoom();
    if (fitsWindow()) {
        // Four pixels of the viewport are left spare. For example, a 1204 × 804 viewport and 300 ×
        // 200 mm bounds give min(4, 4) = 4 px/mm. Outside fit mode, the current zoom is kept and
        // only redisplayed.
        const QSize room = m_ui->CircuitScroll->viewport()->size() - QSize(4, 4);
        zoom = std::min(room.width() / m_layout.bounds.width(), room.height() / m_layout.bounds.height());
        zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    }
    m_view->display(&m_model, &m_layout, zoom);
    showZoom();
}

void CircuitWindow::zoomBy(double factor)
{
    if (m_layout.bounds.isEmpty())
        return;
    QScrollBar *h = m_ui->CircuitScroll->horizontalScrollBar();
    QScrollBar *v = m_ui->CircuitScroll->verticalScrollBar();
    const QSize viewport = m_ui->CircuitScroll->viewport()->size();
    // The point in the middle of the window stays there.
    const double cx = (h->value() + viewport.width() / 2.0) / std::max(1, m_view->width());
    const double cy = (v->value() + viewport.height() / 2.0) / std::max(1, m_view->height());
    m_ui->FitButton->setChecked(false);
    m_view->display(&m_model, &m_layout, std::clamp(m_view->zoom() * factor, minimumZoom, maximumZoom));
    // After resizing, the same fraction is scrolled back to the middle. For example, a 1000 px
    // view scrolled to 300 in a 400 px viewport gives 0.5; at 1.25 times the view is 1250 px and
    // the scroll becomes 625 − 200 = 425.
    h->setValue(int(cx * m_view->width() - viewport.width() / 2.0));
    v->setValue(int(cy * m_view->height() - viewport.height() / 2.0));
    showZoom();
}

void CircuitWindow::showZoom()
{
    // 100 % is the drawing at its size on paper, on a screen of 96 dots per inch.
    m_ui->ZoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_view->zoom() / (96 / 25.4) * 100)));
}

void CircuitWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (fitsWindow())
        refit();
}

void CircuitWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (fitsWindow())
        refit();
}

void CircuitWindow::print()
{
    guarded(this, [this] {
        // The printer is made once, its orientation taken from the layout then, and kept with the
        // user's dialog settings for later prints.
        if (!m_printer) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setPageOrientation(m_layout.bounds.width() > m_layout.bounds.height() ? QPageLayout::Landscape
                                                                                             : QPageLayout::Portrait);
        }
        QPrintDialog dialog(m_printer.get(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        printOn(m_printer.get());
    });
}

void CircuitWindow::printOn(QPrinter *printer)
{
    QPainter painter;
    // When printing to a file, the error names the file; otherwise it names the printer.
    if (!painter.begin(printer)) {
        if (!printer->outputFileName().isEmpty())
            throw UserError(QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(printer->outputFileName())));
        throw UserError(QStringLiteral("Не удалось начать печать на принтере %1").arg(printer->printerName()));
    }
    // The diagram is fitted into the painter's whole viewport on the page.
    paintCircuit(painter, m_model, m_layout, QRectF(painter.viewport()));
    painter.end();
}

void CircuitWindow::saveAs(const QString &path)
{
    // Only a "svg" suffix in any letter case gives SVG; any other suffix, or none, gives PDF.
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        writeCircuitSvg(m_model, path);
    else
        writeCircuitPdf(m_model, path);
}

void CircuitWindow::askAndSave(const QString &suffix)
{
    guarded(this, [&] {
        const QString filter = suffix == QLatin1String("svg") ? QStringLiteral("Рисунок SVG (*.svg)")
                                                              : QStringLiteral("Документ PDF (*.pdf)");
        // Opens in the folder last saved to, which starts as the current directory.
        QFileDialog dialog(this, QStringLiteral("Сохранить схему"), m_folder, filter);
        dialog.setObjectName(QStringLiteral("saveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        // The default name is the base name of the model's title file name, or a fixed name when
        // that is empty.
        const QString base = m_model.title.fileName.isEmpty() ? QStringLiteral("Схема")
                                                              : QFileInfo(m_model.title.fileName).completeBaseName();
        dialog.selectFile(QStringLiteral("%1.%2").arg(base, suffix));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString path = dialog.selectedFiles().constFirst();
        // The chosen folder is remembered for the next save, even if this save throws.
        m_folder = QFileInfo(path).absolutePath();
        saveAs(path);
    });
}

} // namespace kvartson
