#pragma once

#include "specification/report/reportdata.h"
#include "specification/report/reporttemplate.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <utility>
#include <vector>

namespace kvartson::designer {

using report::Band;
using report::BandKind;
using report::ReportTemplate;
using report::TextObject;

// Where a text object sits in the template: its band and its place there.
struct ObjectRef
{
    BandKind band = BandKind::Data;
    int index = -1;
    bool isValid() const { return index >= 0; }
    bool operator==(const ObjectRef &) const = default;
    bool operator<(const ObjectRef &other) const
    {
        return band != other.band ? band < other.band : index < other.index;
    }
};

// The template being designed, with its history. Every edit goes through one
// of the edit functions below as a command on the undo stack, so the canvas,
// the property panel and the keyboard share one undo and redo, and the widgets
// only show the document and ask it for changes. No widget is needed here, so
// the edits are tested on their own.
class TemplateDocument : public QObject
{
    Q_OBJECT

public:
    explicit TemplateDocument(QObject *parent = nullptr);

    // A new template: A4 portrait, all margins 10 mm, and the data band that
    // every template needs.
    static ReportTemplate newTemplate();
    // A new text object as the designer places it: Arial 10 point.
    static TextObject newTextObject(const QString &name);

    const ReportTemplate &reportTemplate() const { return m_template; }
    const TextObject *object(const ObjectRef &ref) const;
    const Band *band(BandKind kind) const { return m_template.band(kind); }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    // The file the template was read from and is saved to; empty for a new one.
    QString filePath() const { return m_path; }
    // Reads a template; throws report::ReportError and keeps the document as
    // it was when the file cannot be read.
    void open(const QString &path);
    // Starts over with a template that belongs to no file yet.
    void reset(const ReportTemplate &reportTemplate, const QString &path = {});
    // Writes the template beside the file and replaces it only when complete;
    // refuses a template whose expressions the report would not read and a
    // file that is write-protected. Throws report::ReportError and leaves the
    // file as it was on any failure. The saved file becomes the document's.
    void save(const QString &path);

    // The first fault of the text's expressions, empty when the report knows
    // every field and function it names.
    static QString expressionError(const QString &text);
    // The first object whose expression the report would not read, and why.
    QString firstError(ObjectRef *where = nullptr) const;

    // A name for a new object that no other object has.
    QString unusedName(const QString &stem = QStringLiteral("Text")) const;

    // Edits, each one command on the undo stack. Commands with the same
    // mergeId that follow each other on the same objects become one step
    // (typing a text, stepping a spin box).
    void changeObjects(const QString &label, const std::vector<std::pair<ObjectRef, TextObject>> &changes,
                       int mergeId = -1);
    void changeObject(const ObjectRef &ref, const TextObject &object, const QString &label, int mergeId = -1);
    ObjectRef addObject(BandKind band, const TextObject &object);
    void deleteObjects(std::vector<ObjectRef> refs);
    // Moves an object to another band, at the end of its objects.
    ObjectRef moveToBand(const ObjectRef &ref, BandKind band, const QPointF &position);
    void addBand(BandKind kind, double height);
    void deleteBand(BandKind kind);
    void setBandHeight(BandKind kind, double height, int mergeId = -1);
    void setPage(const report::PageSetup &page);
    void setTitle(const QString &title);

    // What the commands do and undo; not for the widgets.
    void applyObject(const ObjectRef &ref, const TextObject &object);
    void insertObject(const ObjectRef &ref, const TextObject &object);
    TextObject takeObject(const ObjectRef &ref);
    void insertBand(const Band &band);
    Band takeBand(BandKind kind);
    void applyBandHeight(BandKind kind, double height);
    void applyPage(const report::PageSetup &page, const QString &title);

signals:
    // One object's properties changed; it is still at the same place.
    void objectChanged(const kvartson::designer::ObjectRef &ref);
    // Objects or bands came or went, a band's height or the page changed:
    // everything that shows the template lays it out again.
    void structureChanged();
    // The file behind the document changed (open, save as, new).
    void filePathChanged(const QString &path);

private:
    ReportTemplate m_template;
    QString m_path;
    QUndoStack m_undo;
};

// Lines for the preview when the specification is empty, so the user sees how
// the template lays a specification out.
report::ReportRows sampleRows();

// Snaps a length in millimetres to the grid; a step of 0 leaves it as it is.
double snapToGrid(double value, double step);

} // namespace kvartson::designer
