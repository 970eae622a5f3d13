#pragma once

#include "configurator/dimensionfigures.h"
#include "configurator/drawingset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class DrawingsGroup;
}

namespace kvartson {

class DrawingWindow;

// The outline drawing in the lower right of the configurator page: three
// stacked panels, one per arrangement of the unit, with the overall dimensions
// written on the dimension lines. It owns the twelve figures; every change is
// written to the page and to the enlarged window f_drow at once.
class DrawingsGroup : public QWidget
{
    Q_OBJECT

public:
    explicit DrawingsGroup(const QString &workingDirectory, QWidget *parent = nullptr);
    ~DrawingsGroup() override;

    // Where the window a click on the drawing opens comes from: it is made
    // when first wanted, brought up to date then and kept so after.
    void setEnlargedWindow(std::function<DrawingWindow *()> make);
    // That window, made now if it was not wanted before; null without a source.
    DrawingWindow *enlargedWindow();

    const DimensionFigures &figures() const { return m_figures; }
    OutlineDrawing drawing() const { return m_drawing; }
    bool feet() const { return m_feet; }

public slots:
    // Re-reads the dimension tables for the chosen motor and tank (their
    // dimension keys; none while that list is empty, which gives 0 everywhere).
    void refreshDimensions(std::optional<int> motorDimId, std::optional<int> tankDimId);
    void showDrawingForTankType(int typeKey);
    // "Лапы": the two end heights of the horizontal unit, from the figures
    // already read.
    void applyFeetChoice(bool feet);

private:
    void showFigures();
    void coverPicturesBehind();
    void enlarge();

    std::unique_ptr<Ui::DrawingsGroup> m_ui;
    QString m_workingDirectory;
    DrawingSet m_drawings;
    std::function<DrawingWindow *()> m_makeWindow;
    QPointer<DrawingWindow> m_window;
    DimensionFigures m_figures;
    OutlineDrawing m_drawing = OutlineDrawing::Horizontal;
    bool m_feet = false;
};

} // namespace kvartson
