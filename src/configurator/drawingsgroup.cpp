#include "configurator/drawingsgroup.h"

#include "configurator/drawingwindow.h"
#include "ui_drawingsgroup.h"

namespace kvartson {

DrawingsGroup::DrawingsGroup(const QString &workingDirectory, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::DrawingsGroup>()), m_workingDirectory(workingDirectory)
{
    m_ui->setupUi(this);
    m_ui->Image9->setDrawing(QStringLiteral("horizontal-small"));
    m_ui->Image10->setDrawing(QStringLiteral("vertical-small"));
    m_ui->Image11->setDrawing(QStringLiteral("without-tank-small"));
    for (DrawingPicture *picture : {m_ui->Image9, m_ui->Image10, m_ui->Image11})
        connect(picture, &DrawingPicture::clicked, this, &DrawingsGroup::enlarge);
    coverPicturesBehind();

    m_drawings.horizontalPanel = m_ui->Panel5;
    m_drawings.verticalPanel = m_ui->Panel6;
    m_drawings.rWidth = m_ui->Label22;
    m_drawings.rLength = m_ui->Label23;
    m_drawings.motorEndHeight = m_ui->Label24;
    m_drawings.tankEndHeight = m_ui->Label25;
    m_drawings.sA = m_ui->Label27;
    m_drawings.sB = m_ui->Label28;
    m_drawings.sC = m_ui->Label29;
    m_drawings.sH = m_ui->Label30;
    m_drawings.wMotorHeight = m_ui->Label68;
    m_drawings.wLength = m_ui->Label67;
    m_drawings.wWidth = m_ui->Label66;
    m_drawings.sizedToText = {m_ui->Label24, m_ui->Label25, m_ui->Label29, m_ui->Label30, m_ui->Label68};
    m_drawings.prepareLabels({m_ui->Label22, m_ui->Label23, m_ui->Label24, m_ui->Label25, m_ui->Label27,
                              m_ui->Label28, m_ui->Label29, m_ui->Label30, m_ui->Label68, m_ui->Label67,
                              m_ui->Label66, m_ui->Label69});
}

DrawingsGroup::~DrawingsGroup() = default;

void DrawingsGroup::setEnlargedWindow(std::function<DrawingWindow *()> make)
{
    m_makeWindow = std::move(make);
}

DrawingWindow *DrawingsGroup::enlargedWindow()
{
    if (m_window || !m_makeWindow)
        return m_window;
    m_window = m_makeWindow();
    if (m_window) {
        m_window->drawings().showFigures(m_figures, m_feet);
        m_window->drawings().showDrawing(m_drawing);
    }
    return m_window;
}

void DrawingsGroup::refreshDimensions(std::optional<int> motorDimId, std::optional<int> tankDimId)
{
    m_figures = motorDimId && tankDimId ? DimensionFigures::read(m_workingDirectory, *motorDimId, *tankDimId)
                                        : DimensionFigures{};
    showFigures();
}

void DrawingsGroup::showDrawingForTankType(int typeKey)
{
    m_drawing = drawingForTankType(typeKey);
    m_drawings.showDrawing(m_drawing);
    coverPicturesBehind();
    if (m_window)
        m_window->drawings().showDrawing(m_drawing);
}

// The small pictures are exactly their drawings' size and lie on top of each
// other, so the front-most shown one hides the others whole: painting them
// too cost two drawings read and drawn at every start for nothing seen. (The
// enlarged window's panels are white-filled, which Qt already takes as
// hiding what lies behind them.)
void DrawingsGroup::coverPicturesBehind()
{
    const bool horizontalShown = !m_ui->Panel5->isHidden();
    const bool verticalShown = !m_ui->Panel6->isHidden();
    m_ui->Image9->setCovered(false);
    m_ui->Image10->setCovered(horizontalShown);
    m_ui->Image11->setCovered(horizontalShown || verticalShown);
    (horizontalShown ? m_ui->Image9 : verticalShown ? m_ui->Image10 : m_ui->Image11)->drawAhead();
}

void DrawingsGroup::applyFeetChoice(bool feet)
{
    m_feet = feet;
    m_drawings.showFeetHeights(m_figures, m_feet);
    if (m_window)
        m_window->drawings().showFeetHeights(m_figures, m_feet);
}

void DrawingsGroup::showFigures()
{
    m_drawings.showFigures(m_figures, m_feet);
    if (m_window)
        m_window->drawings().showFigures(m_figures, m_feet);
}

void DrawingsGroup::enlarge()
{
    if (!enlargedWindow())
        return;
    // Modal like every window of the program, but the click's handler does
    // not wait for it to close.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace kvartson
