#pragma once

#include "specification/designer/templatedocument.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TemplatePropertyPanel;
}

namespace kvartson::designer {

// The properties of what is selected on the canvas: one text object (its
// text and expressions, place and size in millimetres, font, alignment,
// frame, number format, colours), else the current band's height, else the
// page. Every edit becomes a command of the document; typing into one field
// of one object is one step of the history.
class TemplatePropertyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatePropertyPanel(QWidget *parent = nullptr);
    ~TemplatePropertyPanel() override;

    void setDocument(TemplateDocument *document);
    void showSelection(const std::vector<ObjectRef> &objects, std::optional<BandKind> band);
    // Shows the document's values again, leaving a field being typed in as it is.
    void refresh();

    // The expressions offered for insertion: the dataset's fields, the
    // total, page numbers and the date.
    static QList<QPair<QString, QString>> expressionChoices(); // caption, expression

private:
    void connectEdits();
    // Changes the selected object through the document as one command.
    void editObject(const QString &label, int mergeId, const std::function<void(TextObject &)> &change);
    void editPage(const std::function<void(report::PageSetup &)> &change);
    void refreshObject(const TextObject &object);
    void pickColour(bool fill);

    std::unique_ptr<Ui::TemplatePropertyPanel> ui;
    TemplateDocument *m_document = nullptr;
    std::vector<ObjectRef> m_objects;
    std::optional<BandKind> m_band;
    bool m_updating = false;
};

} // namespace kvartson::designer
