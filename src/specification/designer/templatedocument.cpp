/*
 * Holds the report template being designed and its QUndoStack. Every public edit checks its input,
 * builds a QUndoCommand and pushes it; the push runs redo, which calls back into the apply, insert
 * and take methods. Those methods alone change m_template, emitting objectChanged for an object's
 * properties and structureChanged for anything else. Objects are addressed by ObjectRef, a band
 * kind and an index, so each command relies on the history replaying in order for its indices to
 * still point at the same objects. Opening and saving, expression checks, free names, sample rows
 * and grid snapping complete the file.
 */
#include "specification/designer/templatedocument.h"

#include "specification/report/reportexpression.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>

namespace kvartson::designer {

using report::ReportError;

namespace {

// Changes the properties of one or more objects; the objects stay where they
// are in the template.
class ChangeObjectsCommand : public QUndoCommand
{
public:
    // A whole object before and after the change. Undo writes back every before, and redo every
    // after.
    struct Change
    {
        ObjectRef ref;
        TextObject before;
        TextObject after;
    };

    ChangeObjectsCommand(TemplateDocument *document, const QString &label, std::vector<Change> changes, int mergeId)
        : QUndoCommand(label), m_document(document), m_changes(std::move(changes)), m_mergeId(mergeId)
    {
    }

    // QUndoStack merges a push into the previous command only when both have the same id, and -1
    // never merges.
    int id() const override { return m_mergeId; }

    // Merging needs the same refs in the same order. This command keeps its befores and takes the
    // next one's afters, so dragging an object through x = 0, 5, 10 becomes a single step from 0
    // to 10.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const ChangeObjectsCommand *>(other);
        if (next->m_changes.size() != m_changes.size())
            return false;
        for (size_t i = 0; i < m_changes.size(); ++i)
            if (!(next->m_changes[i].ref == m_changes[i].ref))
                return false;
        for (size_t i = 0; i < m_changes.size(); ++i)
            m_changes[i].after = next->m_changes[i].after;
        return true;
    }

    void redo() override
    {
        for (const Change &change : m_changes)
            m_document->applyObject(change.ref, change.after);
    }

    void undo() override
    {
        for (const Change &change : m_changes)
            m_document->applyObject(change.ref, change.before);
    }

private:
    TemplateDocument *m_document;
    std::vector<Change> m_changes;
    int m_mergeId;
};

class AddObjectCommand : public QUndoCommand
{
public:
    AddObjectCommand(TemplateDocument *document, const ObjectRef &ref, const TextObject &object)
        : QUndoCommand(QStringLiteral("Добавление объекта «%1»").arg(object.name)),
          m_document(document), m_ref(ref), m_object(object)
    {
    }
    // Inserts at the ref's index and takes the same index back on undo. Because the history
    // replays in order, the object is there again when undo runs.
    void redo() override { m_document->insertObject(m_ref, m_object); }
    void undo() override { m_document->takeObject(m_ref); }

private:
    TemplateDocument *m_document;
    ObjectRef m_ref;
    TextObject m_object;
};

// Deletes objects; the references come in template order, so taking them
// from the last one keeps the others' places, and undo puts them back from
// the first.
class DeleteObjectsCommand : public QUndoCommand
{
public:
    DeleteObjectsCommand(TemplateDocument *document, std::vector<ObjectRef> refs)
        : QUndoCommand(refs.size() == 1 ? QStringLiteral("Удаление объекта") : QStringLiteral("Удаление объектов")),
          m_document(document), m_refs(std::move(refs))
    {
    }

    void redo() override
    {
        // The taken objects are collected afresh on each redo, in the same order as m_refs.
        m_objects.assign(m_refs.size(), {});
        // Taking from the last ref keeps the indices of the earlier ones. For refs (Data,1) and
        // (Data,3), taking 3 first leaves 1 in place, whereas taking 1 first would shift 3 to
        // index 2.
        for (size_t i = m_refs.size(); i-- > 0;)
            m_objects[i] = m_document->takeObject(m_refs[i]);
    }

    void undo() override
    {
        // Reinserting from the first ref puts each object back at its own index: 1 goes in, then 3
        // lands where it was.
        for (size_t i = 0; i < m_refs.size(); ++i)
            m_document->insertObject(m_refs[i], m_objects[i]);
    }

private:
    TemplateDocument *m_document;
    std::vector<ObjectRef> m_refs;
    std::vector<TextObject> m_objects;
};

class MoveToBandCommand : public QUndoCommand
{
public:
    MoveToBandCommand(TemplateDocument *document, const ObjectRef &from, const ObjectRef &to,
                      const TextObject &before, const TextObject &after)
        : QUndoCommand(QStringLiteral("Перенос объекта «%1» в другую полосу").arg(before.name)),
          m_document(document), m_from(from), m_to(to), m_before(before), m_after(after)
    {
    }

    void redo() override
    {
        // to was the end of the target band when the command was made, so the object is appended
        // there with its new position.
        m_document->takeObject(m_from);
        m_document->insertObject(m_to, m_after);
    }

    void undo() override
    {
        // Undo runs in the reverse order of redo, so each index matches the state redo left
        // behind.
        m_document->takeObject(m_to);
        m_document->insertObject(m_from, m_before);
    }

private:
    TemplateDocument *m_document;
    ObjectRef m_from;
    ObjectRef m_to;
    TextObject m_before;
    TextObject m_after;
};

class AddBandCommand : public QUndoCommand
{
public:
    // One command serves both adding and deleting a band; add decides which of redo and undo
    // inserts the band.
    AddBandCommand(TemplateDocument *document, const Band &band, bool add)
        : QUndoCommand(add ? QStringLiteral("Добавление полосы") : QStringLiteral("Удаление полосы")),
          m_document(document), m_band(band), m_add(add)
    {
    }
    void redo() override { m_add ? insert() : take(); }
    void undo() override { m_add ? take() : insert(); }

private:
    void insert() { m_document->insertBand(m_band); }
    // Taking keeps the band as it stands, objects included, so undoing a delete restores the band
    // with everything that was in it.
    void take() { m_band = m_document->takeBand(m_band.kind); }

    TemplateDocument *m_document;
    Band m_band;
    bool m_add;
};

class BandHeightCommand : public QUndoCommand
{
public:
    BandHeightCommand(TemplateDocument *document, BandKind kind, double before, double after, int mergeId)
        : QUndoCommand(QStringLiteral("Высота полосы")), m_document(document), m_kind(kind), m_before(before),
          m_after(after), m_mergeId(mergeId)
    {
    }
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // Heights merge only for the same band kind. The first before is kept and the latest after
        // is used.
        const auto *next = static_cast<const BandHeightCommand *>(other);
        if (next->m_kind != m_kind)
            return false;
        m_after = next->m_after;
        return true;
    }
    void redo() override { m_document->applyBandHeight(m_kind, m_after); }
    void undo() override { m_document->applyBandHeight(m_kind, m_before); }

private:
    TemplateDocument *m_document;
    BandKind m_kind;
    double m_before;
    double m_after;
    int m_mergeId;
};

class PageCommand : public QUndoCommand
{
public:
    PageCommand(TemplateDocument *document, const QString &label, const report::PageSetup &before,
                const QString &titleBefore, const report::PageSetup &after, const QString &titleAfter,
                int mergeId = -1)
        : QUndoCommand(label), m_document(document), m_before(before), m_after(after), m_titleBefore(titleBefore),
          m_titleAfter(titleAfter), m_mergeId(mergeId)
    {
    }
    int id() const override { return m_mergeId; }
    // Merges unconditionally once the ids match. setPage pushes with -1 and never merges, while
    // title edits share id 2, so typing a title becomes one step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const PageCommand *>(other);
        m_after = next->m_after;
        m_titleAfter = next->m_titleAfter;
        return true;
    }
    void redo() override { m_document->applyPage(m_after, m_titleAfter); }
    void undo() override { m_document->applyPage(m_before, m_titleBefore); }

private:
    TemplateDocument *m_document;
    report::PageSetup m_before;
    report::PageSetup m_after;
    QString m_titleBefore;
    QString m_titleAfter;
    int m_mergeId;
};

// Throws ReportError naming the band kind when the template has no such band. The edit methods
// call it before they push anything.
std::vector<TextObject> &objectsOf(ReportTemplate &reportTemplate, BandKind kind)
{
    Band *band = reportTemplate.band(kind);
    if (!band)
        throw ReportError(QStringLiteral("В шаблоне нет полосы «%1»").arg(report::bandKindName(kind)));
    return band->objects;
}

} // namespace

TemplateDocument::TemplateDocument(QObject *parent)
    : QObject(parent), m_template(newTemplate())
{
}

ReportTemplate TemplateDocument::newTemplate()
{
    ReportTemplate result;
    result.page = report::PageSetup{}; // A4 portrait, 10 mm all round
    result.bands.clear();
    // A new template holds only a 6 mm data band.
    result.bands.push_back(Band{BandKind::Data, 6, {}});
    return result;
}

TextObject TemplateDocument::newTextObject(const QString &name)
{
    TextObject object;
    object.name = name;
    // A new text object is 40 × 6 mm at its band's origin.
    object.rect = QRectF(0, 0, 40, 6);
    object.font = report::FontSpec{}; // Arial 10 point
    return object;
}

const TextObject *TemplateDocument::object(const ObjectRef &ref) const
{
    const Band *band = m_template.band(ref.band);
    // Returns nullptr for a band that is missing or an index outside 0..count-1, which callers use
    // to skip stale refs.
    if (!band || ref.index < 0 || ref.index >= int(band->objects.size()))
        return nullptr;
    return &band->objects[size_t(ref.index)];
}

void TemplateDocument::open(const QString &path)
{
    // load may throw. The document is reset only after a successful load, so a failed open leaves
    // the document and its history as they were.
    ReportTemplate loaded = ReportTemplate::load(path);
    reset(loaded, path);
}

void TemplateDocument::reset(const ReportTemplate &reportTemplate, const QString &path)
{
    m_template = reportTemplate;
    // A freshly opened or reset template has no history and counts as clean.
    m_undo.clear();
    m_undo.setClean();
    m_path = path;
    emit structureChanged();
    emit filePathChanged(m_path);
}

void TemplateDocument::save(const QString &path)
{
    // A template is refused if any object's text fails to parse, and the message names the first
    // such object.
    const QString fault = firstError();
    if (!fault.isEmpty())
        throw ReportError(QStringLiteral("Шаблон отчета не сохранен: %1").arg(fault));
    const QFileInfo info(path);
    // Checked by the mode bits: a user with every right would still replace
    // a file that its owner has protected.
    if (info.exists() && info.isFile()
        && !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        throw ReportError(QStringLiteral("Не удалось записать шаблон отчета «%1»: файл защищен от записи")
                              .arg(QDir::toNativeSeparators(path)));
    // Only a successful write marks the history clean. The path signal goes out only when the path
    // actually changes.
    m_template.save(path);
    m_undo.setClean();
    if (m_path != path) {
        m_path = path;
        emit filePathChanged(m_path);
    }
}

QString TemplateDocument::expressionError(const QString &text)
{
    try {
        report::Expression::parse(text);
    } catch (const ReportError &error) {
        return error.message();
    }
    // An empty result means the text parses as an expression.
    return {};
}

QString TemplateDocument::firstError(ObjectRef *where) const
{
    // Bands are searched in template order and objects in band order; the ref of the first fault
    // goes to where when it is given.
    for (const Band &band : m_template.bands)
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const QString fault = expressionError(band.objects[i].text);
            if (!fault.isEmpty()) {
                if (where)
                    *where = {band.kind, int(i)};
                return QStringLiteral("объект «%1»: %2").arg(band.objects[i].name, fault);
            }
        }
    return {};
}

QString TemplateDocument::unusedName(const QString &stem) const
{
    QSet<QString> names;
    for (const Band &band : m_template.bands)
        for (const TextObject &object : band.objects)
            names.insert(object.name);
    // Numbers are counted up from 1 and the first free one is taken. With names S1 and S2 in use,
    // stem S gives S3. The set is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

void TemplateDocument::changeObjects(const QString &label,
                                     const std::vector<std::pair<ObjectRef, TextObject>> &changes, int mergeId)
{
    std::vector<ChangeObjectsCommand::Change> list;
    // Stale refs and changes equal to the current object are dropped. If nothing is left, nothing
    // is pushed, so the history gets no empty step.
    for (const auto &[ref, after] : changes) {
        const TextObject *before = object(ref);
        if (before && !(*before == after))
            list.push_back({ref, *before, after});
    }
    if (!list.empty())
        m_undo.push(new ChangeObjectsCommand(this, label, std::move(list), mergeId));
}

void TemplateDocument::changeObject(const ObjectRef &ref, const TextObject &object, const QString &label, int mergeId)
{
    changeObjects(label, {{ref, object}}, mergeId);
}

ObjectRef TemplateDocument::addObject(BandKind band, const TextObject &object)
{
    // The new object goes at the end of its band. A missing band throws here, before any command
    // is pushed.
    const ObjectRef ref{band, int(objectsOf(m_template, band).size())};
    m_undo.push(new AddObjectCommand(this, ref, object));
    return ref;
}

void TemplateDocument::deleteObjects(std::vector<ObjectRef> refs)
{
    // Stale refs are dropped, and the rest are sorted and made unique, which gives the template
    // order DeleteObjectsCommand needs.
    refs.erase(std::remove_if(refs.begin(), refs.end(), [this](const ObjectRef &ref) { return !object(ref); }),
               refs.end());
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    if (!refs.empty())
        m_undo.push(new DeleteObjectsCommand(this, std::move(refs)));
}

ObjectRef TemplateDocument::moveToBand(const ObjectRef &ref, BandKind band, const QPointF &position)
{
    const TextObject *before = object(ref);
    // An unknown object or a missing target band leaves everything as it is and returns the old
    // ref.
    if (!before || !m_template.band(band))
        return ref;
    TextObject after = *before;
    after.rect.moveTopLeft(position);
    // Within the same band, a move is only a change of position.
    if (band == ref.band) {
        changeObject(ref, after, QStringLiteral("Перемещение объекта"));
        return ref;
    }
    // The returned ref is the object's place at the end of the target band.
    const ObjectRef to{band, int(m_template.band(band)->objects.size())};
    m_undo.push(new MoveToBandCommand(this, ref, to, *before, after));
    return to;
}

void TemplateDocument::addBand(BandKind kind, double height)
{
    // A kind already present is not added again.
    if (m_template.band(kind))
        return;
    m_undo.push(new AddBandCommand(this, Band{kind, height, {}}, true));
}

void TemplateDocument::deleteBand(BandKind kind)
{
    // Every template lists its lines in a data band.
    const Band *band = m_template.band(kind);
    if (!band || kind == BandKind::Data)
        return;
    m_undo.push(new AddBandCommand(this, *band, false));
}

void TemplateDocument::setBandHeight(BandKind kind, double height, int mergeId)
{
    const Band *band = m_template.band(kind);
    // A missing band, or a height that does not change, pushes nothing.
    if (!band || band->height == height)
        return;
    m_undo.push(new BandHeightCommand(this, kind, band->height, height, mergeId));
}

void TemplateDocument::setPage(const report::PageSetup &page)
{
    if (page == m_template.page)
        return;
    m_undo.push(new PageCommand(this, QStringLiteral("Параметры страницы"), m_template.page, m_template.title, page,
                                m_template.title));
}

void TemplateDocument::setTitle(const QString &title)
{
    if (title == m_template.title)
        return;
    // Typing a title is one step of the history.
    constexpr int titleMergeId = 2;
    // Only the title changes; the page setup is passed on as it is.
    m_undo.push(new PageCommand(this, QStringLiteral("Название отчета"), m_template.page, m_template.title,
                                m_template.page, title, titleMergeId));
}

void TemplateDocument::applyObject(const ObjectRef &ref, const TextObject &object)
{
    auto &objects = objectsOf(m_template, ref.band);
    // at throws std::out_of_range for a bad index before anything is signalled.
    objects.at(size_t(ref.index)) = object;
    emit objectChanged(ref);
}

void TemplateDocument::insertObject(const ObjectRef &ref, const TextObject &object)
{
    auto &objects = objectsOf(m_template, ref.band);
    // The index is clamped to 0..size, so a negative ref goes to the front and a ref past the end
    // is appended.
    const size_t at = std::min(size_t(std::max(0, ref.index)), objects.size());
    objects.insert(objects.begin() + qsizetype(at), object);
    emit structureChanged();
}

TextObject TemplateDocument::takeObject(const ObjectRef &ref)
{
    auto &objects = objectsOf(m_template, ref.band);
    // at throws for a bad index before anything is erased.
    TextObject taken = objects.at(size_t(ref.index));
    objects.erase(objects.begin() + ref.index);
    emit structureChanged();
    return taken;
}

void TemplateDocument::insertBand(const Band &band)
{
    m_template.bands.push_back(band);
    // Bands are kept ordered by kind, so an undone delete puts a band back in its place.
    std::stable_sort(m_template.bands.begin(), m_template.bands.end(),
                     [](const Band &a, const Band &b) { return a.kind < b.kind; });
    emit structureChanged();
}

Band TemplateDocument::takeBand(BandKind kind)
{
    auto it = std::find_if(m_template.bands.begin(), m_template.bands.end(),
                           [kind](const Band &band) { return band.kind == kind; });
    Band taken = *it;
    m_template.bands.erase(it);
    emit structureChanged();
    return taken;
}

void TemplateDocument::applyBandHeight(BandKind kind, double height)
{
    // The band must exist; the height commands are pushed only for a band that setBandHeight
    // found.
    m_template.band(kind)->height = height;
    emit structureChanged();
}

void TemplateDocument::applyPage(const report::PageSetup &page, const QString &title)
{
    m_template.page = page;
    m_template.title = title;
    emit structureChanged();
}

// Six fixed lines numbered from 1, each with its total as quantity × price; for example the
// directional valve line gives 2 × 118.75 = 237.50. The price is passed again as the last field.
report::ReportRows sampleRows()
{
    const struct
    {
        const char *description;
        const char *code;
        int kol;
        double cena;
    } samples[] = {
        {"Электродвигатель 1,5 кВт, 1500 об/мин, исполнение IM3001", "AIR80B4-IM3001", 1, 214.50},
        {"Насос шестеренный 8 см³/об", "HGP-2A-F8R", 1, 187.00},
        {"Плита центральная с предохранительным клапаном", "CP-03-RV", 1, 132.40},
        {"Бак масляный 40 л", "TANK-40", 1, 96.00},
        {"Распределитель 4/3, 24 В DC, Cetop 3", "DSG-01-3C4-D24", 2, 118.75},
        {"Плита промежуточная, Cetop 3", "MP-03", 2, 41.20},
    };
    report::ReportRows rows;
    int n = 0;
    for (const auto &sample : samples) {
        ++n;
        const double summa = sample.kol * sample.cena;
        rows.push_back({n, QString::fromUtf8(sample.description), QString::fromUtf8(sample.code), sample.kol,
                        sample.cena, summa, sample.cena});
    }
    return rows;
}

double snapToGrid(double value, double step)
{
    // A step of zero or less leaves the value unsnapped.
    if (step <= 0)
        return value;
    // Rounded to a hundredth of a millimetre, so 0.1 mm steps write "12.3", not "12.299999".
    return std::round(std::round(value / step) * step * 100.0) / 100.0;
}

} // namespace kvartson::designer
