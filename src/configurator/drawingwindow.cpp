/*
 * Enlarges the page's drawing in a frameless dialog and prints it. The constructor whitens the
 * three panels, gives each picture its drawing, its context-menu print action and a click that
 * closes the window, and hands the figure labels to the DrawingSet. Printing goes print(), then
 * printOn(), then paintClientArea(): the dialog picks the printer, printOn fits the window onto
 * the page, and paintClientArea redraws the visible panels and labels as vectors.
 */
#include "configurator/drawingwindow.h"

#include "common/errorguard.h"
#include "common/usererror.h"
#include "ui_drawingwindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <array>

namespace kvartson {

DrawingWindow::DrawingWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::Tf_drow>()),
      m_printAction(new QAction(QStringLiteral("Печать"), this))
{
    m_ui->setupUi(this);
    // The fixed size is the coordinate space printOn scales from, so the printed proportions
    // always stay 928 : 653.
    setFixedSize(928, 653);
    m_printAction->setObjectName(QStringLiteral("PrintItem"));
    connect(m_printAction, &QAction::triggered, this, &DrawingWindow::print);

    // Panel n holds Image n and gets the drawing at index n of the next array.
    const std::array<std::pair<QWidget *, DrawingPicture *>, 3> panels{{
        {m_ui->Panel1, m_ui->Image1}, {m_ui->Panel2, m_ui->Image2}, {m_ui->Panel3, m_ui->Image3}}};
    const std::array<const char *, 3> drawings{"horizontal-large", "vertical-large", "without-tank-large"};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto [panel, picture] = panels[i];
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
        picture->setDrawing(QLatin1String(drawings[i]));
        picture->setContextMenuPolicy(Qt::ActionsContextMenu);
        picture->addAction(m_printAction);
        // A left click on any drawing closes the dialog with accept().
        connect(picture, &DrawingPicture::clicked, this, &QDialog::accept);
    }

    // These labels are the window's own figure fields; the drawings group writes the same figures
    // into them as into the page's labels.
    m_drawings.horizontalPanel = m_ui->Panel1;
    m_drawings.verticalPanel = m_ui->Panel2;
    m_drawings.rWidth = m_ui->Label22;
    m_drawings.rLength = m_ui->Label23;
    m_drawings.motorEndHeight = m_ui->Label24;
    m_drawings.tankEndHeight = m_ui->Label25;
    m_drawings.sA = m_ui->Label1;
    m_drawings.sB = m_ui->Label2;
    m_drawings.sC = m_ui->Label3;
    m_drawings.sH = m_ui->Label4;
    m_drawings.wMotorHeight = m_ui->Label5;
    m_drawings.wLength = m_ui->Label6;
    m_drawings.wWidth = m_ui->Label7;
    m_drawings.prepareLabels({m_ui->Label22, m_ui->Label23, m_ui->Label24, m_ui->Label25, m_ui->Label1,
                              m_ui->Label2, m_ui->Label3, m_ui->Label4, m_ui->Label5, m_ui->Label6,
                              m_ui->Label7, m_ui->Label8});
}

DrawingWindow::~DrawingWindow() = default;

QPrinter *DrawingWindow::printer() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The drawing is wider than high: it fills more of a page lying on its side.
        m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    return m_printer.get();
}

void DrawingWindow::print()
{
    guarded(this, [this] {
        QPrintDialog dialog(printer(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        printOn(printer());
    });
}

void DrawingWindow::printOn(QPrinter *printer)
{
    QPainter painter;
    // A file that cannot be written or a printer that refuses the job: the
    // user is told rather than left waiting for paper.
    if (!painter.begin(printer)) {
        // An output file name means the dialog chose printing to a file, so the message names that
        // file rather than a printer.
        if (!printer->outputFileName().isEmpty())
            throw UserError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(printer->outputFileName())));
        throw UserError(QStringLiteral("Не удалось начать печать на принтере %1").arg(printer->printerName()));
    }
    // The page's printable area in device pixels; the window keeps its
    // proportions and is centred on it.
    const QRect page = painter.viewport();
    // For example, a 9000 x 6000 page gives about 8527 x 6000, because the height is the limit.
    // The x offset is then about (9000 - 8527) / 2 = 236, and the y offset is 0.
    QSize scaled = size();
    scaled.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(QRect(page.x() + (page.width() - scaled.width()) / 2,
                              page.y() + (page.height() - scaled.height()) / 2, scaled.width(), scaled.height()));
    // With the window set to the widget's rect, paintClientArea can work in ordinary widget
    // coordinates while the viewport does all the scaling.
    painter.setWindow(rect());
    paintClientArea(&painter);
    painter.end();
}

void DrawingWindow::paintClientArea(QPainter *painter) const
{
    // QWidget::render would hand a printer a bitmap of screen resolution.
    painter->fillRect(rect(), Qt::white);
    // Panel1 is painted last, so it lies on top wherever panels overlap, as on screen.
    const std::array<std::pair<QWidget *, DrawingPicture *>, 3> backToFront{{
        {m_ui->Panel3, m_ui->Image3}, {m_ui->Panel2, m_ui->Image2}, {m_ui->Panel1, m_ui->Image1}}};
    for (auto [panel, picture] : backToFront) {
        // Only the arrangement that is currently shown reaches the paper.
        if (panel->isHidden())
            continue;
        painter->fillRect(panel->geometry(), Qt::white);
        // mapTo gives the picture's offset inside this window, which is the coordinate space
        // setWindow established.
        picture->paintDrawing(painter, QRectF(picture->mapTo(this, QPoint()), picture->size()));
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->isHidden())
                continue;
            const QRect box(label->mapTo(this, QPoint()), label->size());
            // The white box hides the drawing's lines beneath the figure, as the label's own
            // background does on screen.
            painter->fillRect(box, Qt::white);
            // In the window's pixels, whatever the printer's resolution.
            QFont font = label->font();
            // A point size would be resolved at the printer's DPI and then enlarged again by the
            // viewport, so the text would no longer fit its box.
            font.setPixelSize(QFontInfo(label->font()).pixelSize());
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(box, int(label->alignment()), label->text());
        }
    }
}

} // namespace kvartson
