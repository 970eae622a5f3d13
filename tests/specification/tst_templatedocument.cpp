/*
 * A Qt Test suite that drives TemplateDocument the way an editor would, then checks the results
 * through the undo stack, saving and reloading, and layOut. Edits include changing, adding,
 * deleting and moving objects and bands in the shipped template. Tests that write files first copy
 * the shipped template into the temporary directory m_dir and make the copy owner-writable. Only
 * those copies are saved, never the shipped file. Failure paths are checked by the ReportError
 * they throw and by comparing file bytes and document state before and after.
 */
#include "specification/designer/templatedocument.h"
#include "specification/report/reportlayout.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson::designer;
using namespace kvartson::report;

namespace {

// The path is built from the KVARTSON_SOURCE_DIR environment variable, so the test run needs that
// variable pointing at the source tree.
QString shippedTemplatePath()
{
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
}

// The place of the named object in the document's template.
ObjectRef find(const TemplateDocument &document, const QString &name)
{
    // Bands are searched in template order and objects by index, and the first object with the
    // name wins. An ObjectRef is therefore a band kind plus an index within that band. When
    // nothing matches, a warning is logged and a default-constructed ObjectRef comes back.
    for (const Band &band : document.reportTemplate().bands)
        for (size_t i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].name == name)
                return {band.kind, int(i)};
    qWarning() << "no object" << name;
    return {};
}

// Only the first page is searched, so the report must have at least one page. The returned pointer
// points into report and is only usable while report lives.
const LaidText *laidWithText(const PreparedReport &report, const QString &text)
{
    for (const LaidText &item : report.pages.front().items)
        if (item.text() == text)
            return &item;
    return nullptr;
}

} // namespace

class TemplateDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void newTemplateIsA4WithTenMillimetreMargins();
    void moveIsUndoneAndRedone();
    void movedObjectWithNewFontIsSavedAndLaidOutSo();
    void typingIntoOneFieldIsOneStep();
    void objectsAndBandsComeAndGoWithUndo();
    void objectChangesBandAndBack();
    void unknownFieldIsReportedAndNeverSaved_data();
    void unknownFieldIsReportedAndNeverSaved();
    void failedSaveLeavesTheOldTemplate_data();
    void failedSaveLeavesTheOldTemplate();
    void unreadableFileLeavesTheDocumentAsItWas();
    void snapsToGrid_data();
    void snapsToGrid();

private:
    // One directory is shared by every test function and data row. That is why each test removes
    // its target file before copying the template over it.
    QTemporaryDir m_dir;
};

void TemplateDocumentTest::newTemplateIsA4WithTenMillimetreMargins()
{
    const ReportTemplate fresh = TemplateDocument::newTemplate();
    QCOMPARE(fresh.page.orientedSize(), QSizeF(210, 297));
    QVERIFY(!fresh.page.landscape);
    QCOMPARE(fresh.page.margins, QMarginsF(10, 10, 10, 10));
    // band() returns something null-testable when the band is absent. Here it confirms a fresh
    // template already has a Data band.
    QVERIFY(fresh.band(BandKind::Data));
    // A new template is one the report reads back as it is.
    QCOMPARE(ReportTemplate::parse(fresh.toXml(), QStringLiteral("new")), fresh);
    const TextObject text = TemplateDocument::newTextObject(QStringLiteral("Text1"));
    QCOMPARE(text.font.family, QStringLiteral("Arial"));
    QCOMPARE(text.font.size, 10.0);
}

void TemplateDocumentTest::moveIsUndoneAndRedone()
{
    TemplateDocument document;
    document.open(shippedTemplatePath());
    QVERIFY(!document.isModified());
    const ObjectRef ref = find(document, QStringLiteral("Description"));
    TextObject moved = *document.object(ref);
    const QRectF before = moved.rect;
    // moveTopLeft keeps the width and height, so only the position changes, yet undo must bring
    // back the whole original rect.
    moved.rect.moveTopLeft(QPointF(20, 1));
    // The spy is attached after open, so it counts just the one change below.
    QSignalSpy changed(&document, &TemplateDocument::objectChanged);
    document.changeObject(ref, moved, QStringLiteral("Перемещение"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(document.object(ref)->rect.topLeft(), QPointF(20, 1));
    QVERIFY(document.isModified());

    document.undoStack()->undo();
    QCOMPARE(document.object(ref)->rect, before);
    // Undoing back to the state as opened makes the document unmodified again, not merely
    // different from the edit.
    QVERIFY(!document.isModified());
    document.undoStack()->redo();
    QCOMPARE(document.object(ref)->rect.topLeft(), QPointF(20, 1));
}

void TemplateDocumentTest::movedObjectWithNewFontIsSavedAndLaidOutSo()
{
    const QString path = m_dir.filePath(QStringLiteral("moved.ktpl"));
    QFile::remove(path);
    QVERIFY(QFile::copy(shippedTemplatePath(), path));
    // A copy can inherit the source's permissions; owner write access is needed so save can
    // overwrite it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TemplateDocument document;
    document.open(path);
    const ObjectRef ref = find(document, QStringLiteral("Code"));
    TextObject code = *document.object(ref);
    code.rect.moveTopLeft(QPointF(90, 0.5));
    code.font = FontSpec{QStringLiteral("Times New Roman"), 12, true, true};
    document.changeObject(ref, code, QStringLiteral("Шрифт"));
    document.save(path);
    // Saving to a path clears the modified flag.
    QVERIFY(!document.isModified());

    const ReportTemplate reopened = ReportTemplate::load(path);
    QCOMPARE(reopened, document.reportTemplate());
    const TextObject &saved = reopened.band(BandKind::Data)->objects[size_t(ref.index)];
    QCOMPARE(saved.rect.topLeft(), QPointF(90, 0.5));
    QCOMPARE(saved.font, code.font);

    const ReportRows rows = sampleRows();
    // The fixed date keeps the laid-out report independent of the day the test runs.
    const PreparedReport report = layOut(reopened, rows, QDate(2026, 12, 12));
    const LaidText *laid = laidWithText(report, rows.front().code);
    QVERIFY(laid);
    // Object positions are relative to the page margins. With a 10 mm left margin, the code cell
    // starts at 10 + 90 = 100.
    QCOMPARE(laid->rect.left(), reopened.page.margins.left() + 90);
    QCOMPARE(laid->font, code.font);
}

void TemplateDocumentTest::typingIntoOneFieldIsOneStep()
{
    TemplateDocument document;
    document.open(shippedTemplatePath());
    const ObjectRef ref = find(document, QStringLiteral("Title"));
    TextObject title = *document.object(ref);
    for (const QString &text : {QStringLiteral("С"), QStringLiteral("Сп"), QStringLiteral("Спе")}) {
        title.text = text;
        // The same trailing argument is passed on every keystroke, which lets the three changes
        // merge into a single undo step. Undo therefore jumps straight back to the title as
        // loaded.
        document.changeObject(ref, title, QStringLiteral("Текст"), 11);
    }
    QCOMPARE(document.undoStack()->count(), 1);
    document.undoStack()->undo();
    QCOMPARE(document.object(ref)->text, QStringLiteral("Спецификация"));
}

void TemplateDocumentTest::objectsAndBandsComeAndGoWithUndo()
{
    TemplateDocument document;
    document.open(shippedTemplatePath());
    const ReportTemplate original = document.reportTemplate();

    // unusedName yields Text1 here because the shipped template has no object of that name.
    const ObjectRef added = document.addObject(BandKind::Summary, TemplateDocument::newTextObject(document.unusedName()));
    QCOMPARE(document.object(added)->name, QStringLiteral("Text1"));
    // All refs are looked up before the single deleteObjects call, and the objects left in Data
    // close up so that Description ends at index 0.
    document.deleteObjects({find(document, QStringLiteral("Summa")), find(document, QStringLiteral("N")),
                            find(document, QStringLiteral("Cena"))});
    QCOMPARE(document.band(BandKind::Data)->objects.size(), size_t(3));
    QCOMPARE(document.band(BandKind::Data)->objects[0].name, QStringLiteral("Description"));
    document.deleteBand(BandKind::PageFooter);
    document.deleteBand(BandKind::Data); // the lines need their band: refused
    // The new page header ends up at the front of the band list rather than being appended at the
    // end.
    document.addBand(BandKind::PageHeader, 8);
    document.setBandHeight(BandKind::ColumnHeader, 12);
    const ReportTemplate edited = document.reportTemplate();
    QVERIFY(!edited.band(BandKind::PageFooter));
    QVERIFY(edited.band(BandKind::Data));
    QCOMPARE(edited.bands.front().kind, BandKind::PageHeader);
    QCOMPARE(edited.band(BandKind::ColumnHeader)->height, 12.0);

    // A full undo followed by a full redo must reproduce both templates exactly, so every edit
    // above has to record its own inverse.
    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    QCOMPARE(document.reportTemplate(), original);
    while (document.undoStack()->canRedo())
        document.undoStack()->redo();
    QCOMPARE(document.reportTemplate(), edited);
}

void TemplateDocumentTest::objectChangesBandAndBack()
{
    TemplateDocument document;
    document.open(shippedTemplatePath());
    const ReportTemplate original = document.reportTemplate();
    const ObjectRef date = find(document, QStringLiteral("Date"));
    // The object gets a new index in the target band, so the returned ref must be used from here
    // on. The point is its top-left within the new band.
    const ObjectRef landed = document.moveToBand(date, BandKind::PageFooter, QPointF(3, 0));
    QCOMPARE(landed.band, BandKind::PageFooter);
    QCOMPARE(document.object(landed)->name, QStringLiteral("Date"));
    QCOMPARE(document.object(landed)->rect.topLeft(), QPointF(3, 0));
    QCOMPARE(find(document, QStringLiteral("Date")).band, BandKind::PageFooter);
    document.undoStack()->undo();
    QCOMPARE(document.reportTemplate(), original);
}

void TemplateDocumentTest::unknownFieldIsReportedAndNeverSaved_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    // Each row pairs an expression with the text its error message must contain. An unclosed
    // bracket is reported as "[".
    QTest::newRow("field") << "Цена: [frxDBDataset2.price]" << "price";
    QTest::newRow("dataset") << "[frxDBDataset1.n]" << "frxDBDataset1";
    QTest::newRow("total of a text field") << "[SUM(frxDBDataset2.code)]" << "code";
    QTest::newRow("function") << "[NOW]" << "NOW";
    QTest::newRow("open bracket") << "[frxDBDataset2.n" << "[";
}

void TemplateDocumentTest::unknownFieldIsReportedAndNeverSaved()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    // An empty result from expressionError means the text is acceptable.
    QVERIFY(!TemplateDocument::expressionError(text).isEmpty());
    QVERIFY2(TemplateDocument::expressionError(text).contains(fault), qPrintable(TemplateDocument::expressionError(text)));

    const QString path = m_dir.filePath(QStringLiteral("unknown.ktpl"));
    QFile::remove(path);
    QVERIFY(QFile::copy(shippedTemplatePath(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = kvartson::test::bytesOf(path);
    TemplateDocument document;
    document.open(path);
    const ObjectRef ref = find(document, QStringLiteral("Summa"));
    TextObject summa = *document.object(ref);
    summa.text = text;
    document.changeObject(ref, summa, QStringLiteral("Текст"));
    ObjectRef where;
    // firstError names the faulty object and reports its ref through the out-parameter.
    QVERIFY(document.firstError(&where).contains(QStringLiteral("Summa")));
    QCOMPARE(where, ref);
    QVERIFY_THROWS_EXCEPTION(ReportError, layOut(document.reportTemplate(), sampleRows()));
    // A template the report would refuse to read is never written.
    QVERIFY_THROWS_EXCEPTION(ReportError, document.save(path));
    // The file on disk keeps its exact bytes, and the document stays modified because nothing was
    // written.
    QCOMPARE(kvartson::test::bytesOf(path), before);
    QVERIFY(document.isModified());
}

void TemplateDocumentTest::failedSaveLeavesTheOldTemplate_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly");
    // In this row the original file is made read-only and saved over in place.
    QTest::newRow("write-protected file") << "protected.ktpl" << true;
    // Here the save target lies below a regular file, so no directory can be created for it.
    QTest::newRow("below a regular file") << "plain.txt/spez.ktpl" << false;
}

void TemplateDocumentTest::failedSaveLeavesTheOldTemplate()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    const QString path = m_dir.filePath(QStringLiteral("old.ktpl"));
    QFile::remove(path);
    QVERIFY(QFile::copy(shippedTemplatePath(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = kvartson::test::bytesOf(path);

    const QString plain = m_dir.filePath(QStringLiteral("plain.txt"));
    QFile plainFile(plain);
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // Only the read-only row targets the opened file itself. The other row targets a path under
    // plain.txt.
    const QString targetPath = readOnly ? path : m_dir.filePath(target);
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    TemplateDocument document;
    document.open(path);
    const ObjectRef ref = find(document, QStringLiteral("Title"));
    TextObject title = *document.object(ref);
    title.text = QStringLiteral("Коммерческое предложение");
    document.changeObject(ref, title, QStringLiteral("Текст"));
    try {
        document.save(targetPath);
        QFAIL("the save did not fail");
    } catch (const ReportError &error) {
        // The error message must name the target in native separator form.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(targetPath)), qPrintable(error.message()));
    }
    // The owner permissions set at the start are restored before the file is read back.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(kvartson::test::bytesOf(path), before);
    QVERIFY(document.isModified());
    // A failed save does not switch the document to the new path.
    QCOMPARE(document.filePath(), path);
    // No temporary or backup file matching these patterns may be left behind by the failed save.
    const QStringList leftovers = QDir(m_dir.path()).entryList({QStringLiteral("*.ktpl.*"), QStringLiteral("*~")}, QDir::Files);
    QCOMPARE(leftovers, QStringList());
}

void TemplateDocumentTest::unreadableFileLeavesTheDocumentAsItWas()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.ktpl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The XML is cut off, with the band and report elements never closed, so it cannot be parsed.
    file.write("<report format=\"kvartson-report\" version=\"1\"><page/><band kind=\"data\" height=\"6\">");
    file.close();
    TemplateDocument document;
    document.open(shippedTemplatePath());
    const ReportTemplate before = document.reportTemplate();
    // A failed open keeps both the previously opened template and its file path.
    QVERIFY_THROWS_EXCEPTION(ReportError, document.open(path));
    QCOMPARE(document.reportTemplate(), before);
    QCOMPARE(document.filePath(), shippedTemplatePath());
}

void TemplateDocumentTest::snapsToGrid_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("snapped");
    // A value snaps to the nearest multiple of the step: 12.4 gives 12 and 12.6 gives 13.
    QTest::newRow("down") << 12.4 << 1.0 << 12.0;
    QTest::newRow("up") << 12.6 << 1.0 << 13.0;
    // 7.3 / 0.5 = 14.6, which rounds to 15, giving 15 × 0.5 = 7.5.
    QTest::newRow("half millimetre") << 7.3 << 0.5 << 7.5;
    QTest::newRow("tenth without noise") << 12.31 << 0.1 << 12.3;
    // A step of zero leaves the value unchanged.
    QTest::newRow("no grid") << 7.37 << 0.0 << 7.37;
}

void TemplateDocumentTest::snapsToGrid()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(double, snapped);
    QCOMPARE(snapToGrid(value, step), snapped);
}

QTEST_MAIN(TemplateDocumentTest)
#include "tst_templatedocument.moc"
