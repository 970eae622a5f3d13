#pragma once

#include "specification/designer/templatedocument.h"
#include "specification/report/reportlayout.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TemplateDesigner;
}

namespace kvartson::report {
class ReportPageView;
}

namespace kvartson::designer {

class TemplateCanvas;
class TemplatePropertyPanel;
class TemplateScene;

// The modal designer of the report template: the canvas with the bands and
// text objects at scale, the property panel, the history, and a preview tab
// that lays the template out with the specification's lines, or with sample
// lines when the specification is empty.
class TemplateDesigner : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateDesigner(QWidget *parent = nullptr);
    ~TemplateDesigner() override;

    // The lines the preview tab lays out; none: sample lines.
    void setRows(const report::ReportRows &rows);
    // Opens the template file. A file that cannot be read is reported with
    // its fault and left as it is: the designer then shows a new template,
    // which is saved only where the user says. False in that case.
    bool openTemplate(const QString &path);

    TemplateDocument *document() const { return m_document; }
    TemplateScene *scene() const { return m_scene; }
    TemplateCanvas *canvas() const;
    TemplatePropertyPanel *propertyPanel() const;
    const report::PreparedReport &previewReport() const { return m_preview; }

    // Saves to the document's file, or asks for one; false after telling the
    // user why nothing was written, or when the user cancelled.
    bool save();
    bool saveAs();
    bool saveTo(const QString &path);

    // Lays the preview tab out again from the template as it stands.
    void updatePreview();

    // Closing asks first when there are unsaved changes.
    void reject() override;

private:
    void connectCommands();
    void newTemplate();
    void addText();
    void deleteSelection();
    void fillBandMenu();
    void onSelectionChanged();
    void updateTitle();

    std::unique_ptr<Ui::TemplateDesigner> ui;
    TemplateDocument *m_document = nullptr;
    TemplateScene *m_scene = nullptr;
    report::ReportPageView *m_pageView = nullptr;
    report::ReportRows m_rows;
    report::PreparedReport m_preview;
    // The file that could not be read: offered by "Сохранить", never written unasked.
    QString m_unreadablePath;
};

// "Отчеты" → "Спецификация" and the preview's edit command: opens the
// template below the working directory in the designer, modally, with the
// given lines for its preview, and returns true. Without the template file
// throws UserError naming the file and the folder it is looked for in.
bool designTemplate(QWidget *parent, const QString &workingDirectory, const report::ReportRows &rows);

} // namespace kvartson::designer
