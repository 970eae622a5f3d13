/*
 * Drives the report template designer as a user would, through the program's menu action and
 * through the report preview, using mouse drags, clicks, typed numbers and typed text. It checks
 * the document model, the scene items, undo and redo, the saved template file and the laid-out
 * report against expected values. Most tests build a ProgramFixture, copy the shipped spez.ktpl
 * into the working folder's Reports folder, and pass their checks to designWith, which runs them
 * inside the modal designer. Message boxes and file dialogs that appear during those steps are
 * answered by steps armed beforehand with onModal, and MessageBoxWatcher gathers the texts of the
 * boxes shown. The last test prints one text object both through the report's PDF export and
 * through the designer's own item, reads both PDFs back with pdftotext, and compares where the
 * lines sit.
 */
#include "specification/designer/templatecanvas.h"
#include "specification/designer/templatedesigner.h"
#include "specification/designer/templateitems.h"
#include "specification/designer/templatepropertypanel.h"
#include "specification/designer/templatescene.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reportprinting.h"
#include "specification/report/reportrender.h"
#include "specification/report/reporttemplate.h"

#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/userinput.h"
#include "support/testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QStyleOptionGraphicsItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace kvartson;
using namespace kvartson::designer;
using namespace kvartson::report;
using kvartson::test::MessageBoxWatcher;
using kvartson::test::ModalSteps;
using kvartson::test::onModal;
using kvartson::test::ProgramFixture;

namespace {

QString shippedTemplatePath()
{
    // The shipped template is taken from the source tree named by the KVARTSON_SOURCE_DIR
    // environment variable.
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
}

void installShippedTemplate()
{
    // mkpath also succeeds when the folder already exists, so every test can call this.
    QDir().mkpath(QStringLiteral("Reports"));
    // QFile::copy does not overwrite an existing file, so a template left by an earlier test is
    // removed first.
    QFile::remove(templateRelativePath());
    QVERIFY(QFile::copy(shippedTemplatePath(), templateRelativePath()));
    // Owner read and write are set so the designer can save over the copy, whatever permissions
    // the shipped file has.
    QFile::setPermissions(templateRelativePath(), QFile::ReadOwner | QFile::WriteOwner);
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    // findChild searches all descendants by object name, so controls nested in panels and tabs are
    // found; when nothing matches, the name is logged and null is returned.
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no control" << name;
    return found;
}

// Runs "Отчеты" → "Спецификация" and the steps on the designer once it is
// shown; closes it afterwards without asking. False when no designer opened.
bool designWith(ProgramFixture &program, const std::function<void(TemplateDesigner *)> &steps)
{
    // The steps are armed before the action fires, because the designer runs as a modal dialog and
    // the steps must be in place when it appears.
    const auto designer = onModal<TemplateDesigner>(steps);
    program.find<QAction>(QStringLiteral("N17"))->trigger();
    if (!designer.seen())
        // Let a designer that is still on its way show itself before the wait ends.
        QTest::qWait(100);
    // seen() reports whether a designer appeared at all; the first test relies on this to check
    // that a missing template opens none.
    return designer.seen();
}

// Presses the button with the given text on the next message box.
[[nodiscard]] ModalSteps answerNextBox(const QString &button)
{
    // The button is matched by its visible text, so answers are given in the box's own language,
    // such as "Отмена". When no button has that text, the box is rejected after a warning, so no
    // modal box is left open.
    return onModal<QMessageBox>([button](QMessageBox *box) {
        for (QAbstractButton *candidate : box->buttons())
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        qWarning() << "no button" << button << "in" << box->text();
        box->reject();
    });
}

// Answers the next file dialog with the given path, pressing its accept button.
// The file is chosen and accepted at once, so that the dialog's late selection
// of the file it opened on cannot come in between.
[[nodiscard]] ModalSteps answerFileDialog(const QString &path)
{
    return onModal<QFileDialog>(
        [path](QFileDialog *dialog) {
            // The dialog keeps its name field while the field has the focus: the
            // name goes there, as a user types it.
            dialog->selectFile(path);
            // When the dialog has no child of that name, only selectFile sets the choice.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            // accept is invoked directly, not queued, so the dialog closes with the path just set
            // before any later event reaches it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        },
        {.looks = 2});
}

// Searches the bands in template order and returns the band kind and the index within that band of
// the first object with the name; an unknown name is logged and a default-constructed ObjectRef is
// returned.
ObjectRef find(TemplateDesigner *designer, const QString &name)
{
    for (const Band &band : designer->document()->reportTemplate().bands)
        for (size_t i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].name == name)
                return {band.kind, int(i)};
    qWarning() << "no object" << name;
    return {};
}

QPoint viewportCentre(TemplateDesigner *designer, const ObjectRef &ref)
{
    // ensureVisible scrolls the canvas so the item, with 20 pixels of margin, lies in the
    // viewport; only then does its mapped centre fall on a point a mouse event can reach.
    TextItem *item = designer->scene()->item(ref);
    designer->canvas()->ensureVisible(item, 20, 20);
    // Item coordinates go to scene coordinates and then to viewport pixels, giving the point where
    // a click lands on the item's middle.
    return designer->canvas()->mapFromScene(item->mapToScene(item->boundingRect().center()));
}

// Presses the left button at from, moves in steps to to and lets go there.
void drag(QWidget *viewport, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 5; ++step) {
        // Five evenly spaced moves: from (0, 0) to (50, 0) they land at x 10, 20, 30, 40 and 50,
        // so the fifth is exactly on to.
        const QPoint at = from + (to - from) * step / 5;
        // The moves are built by hand so that they carry the held left button in their buttons
        // state, which a drag in the scene reads.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

void selectByClick(TemplateDesigner *designer, const ObjectRef &ref)
{
    QTest::mouseClick(designer->canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, viewportCentre(designer, ref));
    // Exactly this one object must be selected, because later panel edits act on the selection.
    QCOMPARE(designer->scene()->selectedObjects(), std::vector<ObjectRef>{ref});
}

// Types a number into a spin box as a user does: everything selected, the
// text typed, Enter.
void typeInto(QDoubleSpinBox *spin, const QString &text)
{
    // Focus and a full selection make the typed text replace the old value rather than join it;
    // Return then ends the edit.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

// A line of text as poppler's pdftotext finds it on the first page of a PDF:
// its words joined by blanks, the box around them in millimetres from the
// page's top left corner.
struct ReadLine
{
    QString text;
    // In millimetres, converted from the points pdftotext reports.
    QRectF box;
};

// Runs pdftotext on the first page and groups its words, in the order read, into lines: a word
// joins the previous line when their bottoms lie close together.
QList<ReadLine> pdfLines(const QString &pdf)
{
    QProcess reader;
    // -bbox makes pdftotext write an XHTML document listing each word with its box; -f 1 -l 1
    // limit it to the first page, and "-" sends it to standard output.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // A missing tool or a failure is only logged; the output is then empty, no lines are read, and
    // the caller's text comparison fails.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        qWarning() << "pdftotext" << pdf << reader.readAllStandardError();
    QList<ReadLine> lines;
    // A point is 1/72 inch, so 25.4/72 is about 0.3528 mm; a word at xMin 28.35 pt starts at 10
    // mm.
    constexpr double mmPerPoint = 25.4 / 72;
    QXmlStreamReader xml(reader.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        // Only word elements carry text; page and other elements are passed over.
        if (!xml.isStartElement() || xml.name() != QLatin1String("word"))
            continue;
        // Reads one coordinate attribute of the current word in millimetres; it must run before
        // readElementText, which moves the reader past the start element and its attributes.
        const auto at = [&](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble() * mmPerPoint; };
        const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
        const QString word = xml.readElementText();
        // A word on the line before it when their boxes share most of their height.
        if (!lines.isEmpty() && std::abs(lines.last().box.bottom() - box.bottom()) < box.height() / 3) {
            // For example, bottoms of 20.0 and 20.2 mm with a word 3.6 mm high differ by 0.2,
            // which is under 1.2, so the words join.
            lines.last().text += QLatin1Char(' ') + word;
            // The line's box grows to cover the new word, so its left edge stays the first word's
            // and its right edge becomes the last word's.
            lines.last().box |= box;
        } else {
            lines.append({word, box});
        }
    }
    return lines;
}

// The lines read, each where the alignment puts it inside rect: 1 mm in from
// the left or right edge, or centred; 0,4 mm below the top, above the bottom,
// or the block centred. Half a millimetre either way is the glyphs' own room.
void checkPlaced(const QList<ReadLine> &read, const QStringList &lines, const QRectF &rect, HAlign hAlign, VAlign vAlign)
{
    QStringList texts;
    for (const ReadLine &line : read)
        texts << line.text;
    // The texts must match exactly, in reading order; the positions below are checked only when
    // they do.
    QCOMPARE(texts, lines);
    constexpr double room = 0.5;
    for (const ReadLine &line : read) {
        switch (hAlign) {
        case HAlign::Left:
            // For an object from 10 to 50 mm, a left-aligned line must start near 11 mm, a
            // right-aligned one end near 49 mm, and a centred one have its middle near 30 mm.
            QVERIFY2(std::abs(line.box.left() - (rect.left() + 1)) < room, qPrintable(line.text));
            break;
        case HAlign::Right:
            QVERIFY2(std::abs(line.box.right() - (rect.right() - 1)) < room, qPrintable(line.text));
            break;
        case HAlign::Center:
            QVERIFY2(std::abs(line.box.center().x() - rect.center().x()) < room, qPrintable(line.text));
            break;
        }
    }
    // The block runs from the first line's top to the last line's bottom; read is not empty here,
    // because the comparison above passed and every data row expects at least one line.
    const double top = read.first().box.top();
    const double bottom = read.last().box.bottom();
    switch (vAlign) {
    case VAlign::Top:
        QVERIFY2(std::abs(top - (rect.top() + 0.4)) < room, qPrintable(QString::number(top)));
        break;
    case VAlign::Bottom:
        QVERIFY2(std::abs(bottom - (rect.bottom() - 0.4)) < room, qPrintable(QString::number(bottom)));
        break;
    case VAlign::Center:
        // The middle of the block is compared with the object's middle, which is 22 mm for an
        // object from 10 to 34 mm.
        QVERIFY2(std::abs((top + bottom) / 2 - rect.center().y()) < room, qPrintable(QString::number(top)));
        break;
    }
}

} // namespace

class TemplateDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvartson::test::prepareApplication(); }
    void menuCommandWithoutTemplateSaysWhichFile();
    void draggedObjectMovesWithUndoAndRedoAndIsSaved();
    void coordinatesAndFontFromThePanelAreSavedAndLaidOut();
    void unknownFieldIsShownInPanelAndPreview();
    void unreadableTemplateIsReportedAndLeftAsItIs();
    void saveThatCannotBeWrittenLeavesTheOldTemplate();
    void bandsAndTextsAreAddedResizedAndDeleted();
    void previewEditCommandOpensTheDesignerAndShowsWhatWasSaved();
    void bandEdgeDragsItsHeightAndObjectsDropIntoOtherBands();
    void saveAsWritesANewFileAndLeavesTheOldOne();
    void closingWithUnsavedChangesAsks_data();
    void closingWithUnsavedChangesAsks();
    void objectsAreDrawnWhereTheReportPrintsThem_data();
    void objectsAreDrawnWhereTheReportPrintsThem();
};

// Without a template, the command opens no designer but shows one box naming the full expected
// path and the working folder, and creates nothing in Reports.
void TemplateDesignerTest::menuCommandWithoutTemplateSaysWhichFile()
{
    ProgramFixture program;
    MessageBoxWatcher boxes;
    QVERIFY(program.find<QAction>(QStringLiteral("N17"))->isEnabled());
    // The fixture must start without the template; otherwise the command would open the designer.
    QVERIFY(!QFile::exists(templateRelativePath()));
    QVERIFY(!designWith(program, [](TemplateDesigner *) {}));
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Шаблон отчета «%1» не найден: он ищется в папке Reports рабочей папки «%2».")
                             .arg(QDir::toNativeSeparators(QDir::current().filePath(templateRelativePath())), folder)});
    QCOMPARE(boxes.titles(), QStringList{QStringLiteral("Кварцон")});
    // The folder may be missing or empty, but the failed command must not add a template to it.
    QVERIFY(!QDir(QStringLiteral("Reports")).exists() || QDir(QStringLiteral("Reports")).isEmpty());
}

// Drags Description 10 mm to the right on the canvas, then follows the snapped position through
// the document and the scene item, through undo and redo, and into the saved file.
void TemplateDesignerTest::draggedObjectMovesWithUndoAndRedoAndIsSaved()
{
    ProgramFixture program;
    installShippedTemplate();
    QVERIFY(designWith(program, [](TemplateDesigner *designer) {
        QCOMPARE(designer->objectName(), QStringLiteral("frxDesigner1"));
        const ObjectRef ref = find(designer, QStringLiteral("Description"));
        const QRectF before = designer->document()->object(ref)->rect;
        QWidget *viewport = designer->canvas()->viewport();
        const QPoint from = viewportCentre(designer, ref);
        // Ten millimetres in viewport pixels, rounded; at a hypothetical 3.78 pixels per mm that
        // is 38 pixels, which maps back to 10.05 mm before snapping.
        const int pixels = int(std::lround(10 * designer->canvas()->pixelsPerMm()));
        drag(viewport, from, from + QPoint(pixels, 0));
        // Snapped to the 1 mm grid.
        const double expected = snapToGrid(before.x() + pixels / designer->canvas()->pixelsPerMm(), 1.0);
        QCOMPARE(designer->document()->object(ref)->rect.topLeft(), QPointF(expected, before.y()));
        QVERIFY(designer->windowTitle().contains(QStringLiteral("spez.ktpl")));
        QVERIFY(designer->isWindowModified());

        child<QToolButton>(designer, "undoButton")->click();
        QCOMPARE(designer->document()->object(ref)->rect, before);
        // Both the model and the scene item are checked, since an item that kept its own geometry
        // would show the object where the document no longer has it.
        QCOMPARE(designer->scene()->item(ref)->currentRect(), before);
        child<QToolButton>(designer, "redoButton")->click();
        QCOMPARE(designer->document()->object(ref)->rect.x(), expected);
        QCOMPARE(designer->scene()->item(ref)->currentRect().x(), expected);

        child<QToolButton>(designer, "saveButton")->click();
        QVERIFY(!designer->isWindowModified());
        const ReportTemplate saved = ReportTemplate::load(templateRelativePath());
        // The saved file is read back separately, and the object is found in its data band at the
        // same index it had in the designer.
        QCOMPARE(saved.band(BandKind::Data)->objects[size_t(ref.index)].rect.x(), expected);
    }));
}

void TemplateDesignerTest::coordinatesAndFontFromThePanelAreSavedAndLaidOut()
{
    ProgramFixture program;
    installShippedTemplate();
    QVERIFY(designWith(program, [](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Code"));
        selectByClick(designer, ref);
        // The value is typed as "86,5", and the spin box must read it as 86.5.
        typeInto(child<QDoubleSpinBox>(designer, "xSpin"), QStringLiteral("86,5"));
        typeInto(child<QDoubleSpinBox>(designer, "sizeSpin"), QStringLiteral("11"));
        QTest::mouseClick(child<QCheckBox>(designer, "boldCheck"), Qt::LeftButton);
        const TextObject *code = designer->document()->object(ref);
        QCOMPARE(code->rect.x(), 86.5);
        QCOMPARE(code->font.size, 11.0);
        QVERIFY(code->font.bold);
        QCOMPARE(designer->scene()->item(ref)->currentRect().x(), 86.5);
        child<QToolButton>(designer, "saveButton")->click();
    }));
    // Opened again, the designer shows the saved values.
    QVERIFY(designWith(program, [](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Code"));
        selectByClick(designer, ref);
        QCOMPARE(child<QDoubleSpinBox>(designer, "xSpin")->value(), 86.5);
        QCOMPARE(child<QDoubleSpinBox>(designer, "sizeSpin")->value(), 11.0);
        QVERIFY(child<QCheckBox>(designer, "boldCheck")->isChecked());
    }));
    // And the report lays the lines out by them.
    const ReportTemplate saved = ReportTemplate::load(templateRelativePath());
    const ReportRows rows = sampleRows();
    const PreparedReport report = layOut(saved, rows);
    bool found = false;
    // Every item on the first page whose text equals the first row's code is checked; found
    // ensures there is at least one.
    for (const LaidText &item : report.pages.front().items)
        if (item.text() == rows.front().code) {
            found = true;
            // Laid-out text is in page coordinates, so the object's x is shifted by the left
            // margin; with a 10 mm margin the code would start at 96.5 mm.
            QCOMPARE(item.rect.left(), saved.page.margins.left() + 86.5);
            QCOMPARE(item.font.size, 11.0);
            QVERIFY(item.font.bold);
        }
    QVERIFY(found);
}

// An expression naming an unknown field is flagged in the panel, on the scene item and on the
// preview tab, is replaced through the expression list, and blocks saving; the file is compared
// byte for byte at the end.
void TemplateDesignerTest::unknownFieldIsShownInPanelAndPreview()
{
    ProgramFixture program;
    installShippedTemplate();
    // The bytes before any edit, to show afterwards that the refused save left the file untouched.
    const QByteArray before = test::bytesOf(templateRelativePath());
    MessageBoxWatcher boxes;
    QVERIFY(designWith(program, [&](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Summa"));
        selectByClick(designer, ref);
        auto *text = child<QPlainTextEdit>(designer, "textEdit");
        text->setFocus();
        text->selectAll();
        kvartson::test::typeText(text, QStringLiteral("[frxDBDataset2.price]"));
        QCOMPARE(designer->document()->object(ref)->text, QStringLiteral("[frxDBDataset2.price]"));
        auto *error = child<QLabel>(designer, "errorLabel");
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().contains(QStringLiteral("price")), qPrintable(error->text()));
        QVERIFY(designer->scene()->item(ref)->hasError());

        auto *tabs = child<QTabWidget>(designer, "designTabs");
        tabs->setCurrentWidget(child<QWidget>(designer, "previewTab"));
        const QString message = child<QLabel>(designer, "previewMessage")->text();
        QVERIFY2(message.contains(QStringLiteral("Summa")) && message.contains(QStringLiteral("price")), qPrintable(message));
        // No pages are laid out while any object names an unknown field.
        QVERIFY(designer->previewReport().pages.empty());

        // Picking a known field from the list puts it right again.
        tabs->setCurrentIndex(0);
        text->selectAll();
        auto *expressions = child<QComboBox>(designer, "expressionList");
        // The expression is looked up by its item data; the check requires an index above 0.
        const int summa = expressions->findData(QStringLiteral("[frxDBDataset2.summa]"));
        QVERIFY(summa > 0);
        expressions->setCurrentIndex(summa);
        // Setting the index does not emit activated, which only user interaction sends, so the
        // signal is emitted by hand to reach the designer's handler.
        emit expressions->activated(summa);
        QCOMPARE(designer->document()->object(ref)->text, QStringLiteral("[frxDBDataset2.summa]"));
        QVERIFY(!error->isVisible());
        tabs->setCurrentWidget(child<QWidget>(designer, "previewTab"));
        QVERIFY(!designer->previewReport().pages.empty());
        tabs->setCurrentIndex(0);

        // Saving a template the report would not read is refused.
        text->selectAll();
        kvartson::test::typeText(text, QStringLiteral("[frxDBDataset2.price]"));
        child<QToolButton>(designer, "saveButton")->click();
        // QTRY_COMPARE waits, because the refusal box may come through the event loop.
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("price")), qPrintable(boxes.texts().constFirst()));
        // The refused save keeps the unsaved mark.
        QVERIFY(designer->isWindowModified());
    }));
    QCOMPARE(test::bytesOf(templateRelativePath()), before);
}

void TemplateDesignerTest::unreadableTemplateIsReportedAndLeftAsItIs()
{
    ProgramFixture program;
    QDir().mkpath(QStringLiteral("Reports"));
    const QByteArray broken = "<report format=\"kvartson-report\" version=\"1\">\n<page/>\n<band kind=\"data\" height=\"x\"/>\n</report>\n";
    QFile file(templateRelativePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    MessageBoxWatcher boxes;
    QVERIFY(designWith(program, [&](TemplateDesigner *designer) {
        // The box comes before the designer is shown, so it is already counted without waiting.
        QCOMPARE(boxes.texts().size(), 1);
        const QString text = boxes.texts().constFirst();
        QVERIFY2(text.contains(QStringLiteral("spez.ktpl")) && text.contains(QStringLiteral("строка 3")), qPrintable(text));
        QVERIFY(designer->windowTitle().contains(QStringLiteral("новый шаблон")));
        // The new template is the designer's default page.
        QCOMPARE(designer->document()->reportTemplate().page.margins, QMarginsF(10, 10, 10, 10));
        child<QToolButton>(designer, "addTextButton")->click();
        // The added text lands on the new template's data band as its only object.
        QCOMPARE(designer->document()->reportTemplate().band(BandKind::Data)->objects.size(), size_t(1));
    }));
    QCOMPARE(test::bytesOf(templateRelativePath()), broken);
}

// Deletes Title, makes the template read-only and saves; the failure names the file, the unsaved
// mark stays, and the file keeps its old bytes.
void TemplateDesignerTest::saveThatCannotBeWrittenLeavesTheOldTemplate()
{
    ProgramFixture program;
    installShippedTemplate();
    const QByteArray before = test::bytesOf(templateRelativePath());
    MessageBoxWatcher boxes;
    QVERIFY(designWith(program, [&](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Title"));
        selectByClick(designer, ref);
        QTest::keyClick(designer->canvas(), Qt::Key_Delete);
        // After the delete, the ref may point at nothing or at the object that moved into its
        // index, so either outcome is accepted.
        QVERIFY(!designer->document()->object(ref)
                || designer->document()->object(ref)->name != QStringLiteral("Title"));
        QVERIFY(QFile::setPermissions(templateRelativePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        child<QToolButton>(designer, "saveButton")->click();
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("spez.ktpl")), qPrintable(boxes.texts().constFirst()));
        QVERIFY(designer->isWindowModified());
    }));
    // Owner write permission is restored so the file can be replaced by later tests.
    QFile::setPermissions(templateRelativePath(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(test::bytesOf(templateRelativePath()), before);
}

// Adds a page header and a text on it, resizes the text by its handle, types a band height,
// deletes and restores a band, and checks the saved and laid-out result.
void TemplateDesignerTest::bandsAndTextsAreAddedResizedAndDeleted()
{
    ProgramFixture program;
    installShippedTemplate();
    QVERIFY(designWith(program, [](TemplateDesigner *designer) {
        TemplateDocument *document = designer->document();
        QVERIFY(!document->band(BandKind::PageHeader));
        auto *bandMenu = child<QMenu>(designer, "bandMenu");
        // aboutToShow is emitted by hand so the menu prepares its actions without being opened.
        emit bandMenu->aboutToShow();
        QAction *addHeader = bandMenu->findChild<QAction *>(QStringLiteral("addBand_pageHeader"));
        QVERIFY(addHeader && addHeader->isEnabled());
        addHeader->trigger();
        QVERIFY(document->band(BandKind::PageHeader));
        emit bandMenu->aboutToShow();
        // With a page header present, the action that adds one is disabled.
        QVERIFY(!bandMenu->findChild<QAction *>(QStringLiteral("addBand_pageHeader"))->isEnabled());

        // A new text goes on the current band, Arial 10 point, selected.
        child<QToolButton>(designer, "addTextButton")->click();
        // The new text is the first object of the page header, which became the current band when
        // it was added.
        const ObjectRef text{BandKind::PageHeader, 0};
        QCOMPARE(designer->scene()->selectedObjects(), std::vector<ObjectRef>{text});
        QCOMPARE(document->object(text)->font, FontSpec{});
        const QRectF before = document->object(text)->rect;

        // The lower right handle widens and heightens it, in whole millimetres.
        TextItem *item = designer->scene()->item(text);
        designer->canvas()->ensureVisible(item, 40, 40);
        // The object's lower right corner, mapped from item coordinates to the viewport, is where
        // the resize handle is grabbed.
        const QPoint corner = designer->canvas()->mapFromScene(item->mapToScene(before.size().width(), before.size().height()));
        const double ppm = designer->canvas()->pixelsPerMm();
        // The drag is 10 mm to the right and 2 mm down, rounded to pixels; the size is expected in
        // whole millimetres, so the rounding leaves no trace.
        drag(designer->canvas()->viewport(), corner, corner + QPoint(int(std::lround(10 * ppm)), int(std::lround(2 * ppm))));
        QCOMPARE(document->object(text)->rect, QRectF(before.topLeft(), before.size() + QSizeF(10, 2)));
        child<QToolButton>(designer, "undoButton")->click();
        QCOMPARE(document->object(text)->rect, before);
        child<QToolButton>(designer, "redoButton")->click();
        QCOMPARE(document->object(text)->rect.size(), before.size() + QSizeF(10, 2));

        // A click on a band's caption shows its height, which can be typed.
        BandItem *summary = designer->scene()->bandItem(BandKind::Summary);
        // The caption sits above the band, so the point half a caption height above the band's top
        // edge, in the middle of its width, lies on it.
        const QPointF caption = summary->mapToScene(QPointF(summary->width() / 2, -TemplateScene::captionHeight / 2));
        designer->canvas()->ensureVisible(QRectF(caption, QSizeF(1, 1)));
        QTest::mouseClick(designer->canvas()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          designer->canvas()->mapFromScene(caption));
        QCOMPARE(designer->scene()->currentBand(), std::optional<BandKind>(BandKind::Summary));
        auto *height = child<QDoubleSpinBox>(designer, "bandHeightSpin");
        QVERIFY(height->isVisible());
        // The shipped template's summary band is expected to be 48 mm high.
        QCOMPARE(height->value(), 48.0);
        typeInto(height, QStringLiteral("54"));
        QCOMPARE(document->band(BandKind::Summary)->height, 54.0);

        // The current band goes with its objects, and comes back with undo.
        const Band summaryBand = *document->band(BandKind::Summary);
        // The summary band is made current so the delete button takes that band with its objects.
        designer->scene()->setCurrentBand(BandKind::Summary);
        child<QToolButton>(designer, "deleteButton")->click();
        QVERIFY(!document->band(BandKind::Summary));
        child<QToolButton>(designer, "undoButton")->click();
        QCOMPARE(*document->band(BandKind::Summary), summaryBand);

        child<QToolButton>(designer, "saveButton")->click();
    }));
    const ReportTemplate saved = ReportTemplate::load(templateRelativePath());
    QCOMPARE(saved.band(BandKind::Summary)->height, 54.0);
    QCOMPARE(saved.band(BandKind::PageHeader)->objects.size(), size_t(1));
    // 50 by 8 mm is the drag's 10 by 2 mm added to a new text's size, so a new text starts at 40
    // by 6 mm.
    QCOMPARE(saved.band(BandKind::PageHeader)->objects.front().rect.size(), QSizeF(50, 8));
    // The page header now comes first on every page.
    const PreparedReport report = layOut(saved, sampleRows());
    QVERIFY(std::any_of(report.pages.front().items.begin(), report.pages.front().items.end(),
                        [](const LaidText &laid) { return laid.band == BandKind::PageHeader && laid.text() == QStringLiteral("Текст"); }));
}

// The preview's edit button opens the designer from inside the modal preview; after saving and
// closing the designer, the preview shows the new title.
void TemplateDesignerTest::previewEditCommandOpensTheDesignerAndShowsWhatWasSaved()
{
    ProgramFixture program;
    installShippedTemplate();
    bool previewSeen = false;
    bool designerSeen = false;
    // The designer steps are armed inside the preview steps, because the designer only appears
    // once the preview is up and its edit button is pressed.
    const auto previewSteps = onModal<ReportPreview>([&](ReportPreview *preview) {
        previewSeen = true;
        const auto designerSteps = onModal<TemplateDesigner>([&](TemplateDesigner *designer) {
            designerSeen = true;
            const ObjectRef title = find(designer, QStringLiteral("Title"));
            selectByClick(designer, title);
            auto *text = child<QPlainTextEdit>(designer, "textEdit");
            text->setFocus();
            text->selectAll();
            kvartson::test::typeText(text, QStringLiteral("Коммерческое предложение"));
            child<QToolButton>(designer, "saveButton")->click();
            child<QPushButton>(designer, "closeButton")->click();
        });
        auto *edit = child<QToolButton>(preview, "editButton");
        QVERIFY(edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        // The click returns only after the modal designer has closed, so designerSeen is already
        // set.
        QVERIFY(designerSeen);
        QVERIFY(preview->report().pages.front().text().contains(QStringLiteral("Коммерческое предложение")));
        preview->close();
    });
    // Runs the preview with no parent, the working folder and the sample rows; the checks below
    // follow once it has closed.
    previewSpecification(nullptr, QDir::currentPath(), sampleRows());
    QVERIFY(previewSeen);
    QVERIFY(designerSeen);
}

void TemplateDesignerTest::bandEdgeDragsItsHeightAndObjectsDropIntoOtherBands()
{
    ProgramFixture program;
    installShippedTemplate();
    QVERIFY(designWith(program, [](TemplateDesigner *designer) {
        TemplateDocument *document = designer->document();
        TemplateCanvas *canvas = designer->canvas();
        const double ppm = canvas->pixelsPerMm();
        // The data band's lower edge, in the left margin where no object lies.
        BandItem *data = designer->scene()->bandItem(BandKind::Data);
        // Half the left margin to the left of the band's origin lies in the margin beside the
        // objects; at the band's height this point is on the band's lower edge.
        const QPointF edge = data->mapToScene(QPointF(-document->reportTemplate().page.margins.left() / 2, data->height()));
        canvas->ensureVisible(QRectF(edge, QSizeF(1, 1)), 40, 40);
        const QPoint from = canvas->mapFromScene(edge);
        drag(canvas->viewport(), from, from + QPoint(0, int(std::lround(3 * ppm))));
        // The drag is 3 mm, so the data band grows from 6 mm to 9 mm.
        QCOMPARE(document->band(BandKind::Data)->height, 9.0);

        // The date dropped on the summary goes there, and undo brings it back.
        const ObjectRef date = find(designer, QStringLiteral("Date"));
        TextItem *item = designer->scene()->item(date);
        BandItem *summary = designer->scene()->bandItem(BandKind::Summary);
        canvas->ensureVisible(item, 40, 40);
        // This is the pixel offset that brings the object's top left corner onto point (0, 17) of
        // the summary band; grabbing the object at its centre and moving by this offset keeps the
        // grab point fixed within the object.
        const QPoint delta = canvas->mapFromScene(summary->mapToScene(QPointF(0, 17)))
                             - canvas->mapFromScene(item->mapToScene(QPointF(0, 0)));
        const QPoint grip = viewportCentre(designer, date);
        drag(canvas->viewport(), grip, grip + delta);
        // An ObjectRef is a band and an index, so after the move the object is looked up again by
        // name.
        const ObjectRef moved = find(designer, QStringLiteral("Date"));
        QCOMPARE(moved.band, BandKind::Summary);
        QCOMPARE(document->object(moved)->rect.topLeft(), QPointF(0, 17));
        QCOMPARE(designer->scene()->selectedObjects(), std::vector<ObjectRef>{moved});
        child<QToolButton>(designer, "undoButton")->click();
        const ObjectRef back = find(designer, QStringLiteral("Date"));
        QCOMPARE(back, date);
        // Undo returns it to its first band and index, with its top left corner at (0, 35).
        QCOMPARE(document->object(back)->rect.topLeft(), QPointF(0, 35));
    }));
}

void TemplateDesignerTest::saveAsWritesANewFileAndLeavesTheOldOne()
{
    ProgramFixture program;
    installShippedTemplate();
    const QByteArray before = test::bytesOf(templateRelativePath());
    const QString copy = QDir::current().filePath(QStringLiteral("Reports/копия.ktpl"));
    MessageBoxWatcher boxes;
    QVERIFY(designWith(program, [&](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Total"));
        selectByClick(designer, ref);
        // One press of the left arrow moves Total, which leaves an unsaved change.
        QTest::keyClick(designer->canvas(), Qt::Key_Left);
        // Below a regular file nothing can be written: the user is told, nothing changes.
        {
            // The path lies below the template file itself, so its folder is a regular file.
            const auto dialog = answerFileDialog(QDir::current().filePath(templateRelativePath() + QStringLiteral("/копия.ktpl")));
            child<QToolButton>(designer, "saveAsButton")->click();
        }
        QTRY_COMPARE(boxes.texts().size(), 1);
        // The message names the path with native separators.
        QVERIFY2(boxes.texts().constFirst().contains(QDir::toNativeSeparators(templateRelativePath() + QLatin1Char('/'))),
                 qPrintable(boxes.texts().constFirst()));
        QVERIFY(designer->isWindowModified());
        // The failed save leaves the document on its original file.
        QVERIFY(designer->document()->filePath().endsWith(templateRelativePath()));

        const auto dialog = answerFileDialog(copy);
        child<QToolButton>(designer, "saveAsButton")->click();
        // The save to the new path clears the unsaved mark, and the document now belongs to the
        // copy.
        QVERIFY(!designer->isWindowModified());
        QCOMPARE(designer->document()->filePath(), copy);
        QVERIFY(designer->windowTitle().contains(QStringLiteral("копия.ktpl")));
    }));
    QCOMPARE(test::bytesOf(templateRelativePath()), before);
    const ReportTemplate saved = ReportTemplate::load(copy);
    // In the copy, the second object of the summary band holds the x that the arrow press gave it.
    QCOMPARE(saved.band(BandKind::Summary)->objects[1].rect.x(), 161.0);
}

void TemplateDesignerTest::closingWithUnsavedChangesAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // Each row gives the button text to press, whether the designer has closed afterwards, and
    // whether the file has changed.
    QTest::newRow("save") << "Сохранить" << true << true;
    QTest::newRow("discard") << "Не сохранять" << true << false;
    QTest::newRow("cancel") << "Отмена" << false << false;
}

void TemplateDesignerTest::closingWithUnsavedChangesAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    ProgramFixture program;
    installShippedTemplate();
    const QByteArray before = test::bytesOf(templateRelativePath());
    QVERIFY(designWith(program, [&](TemplateDesigner *designer) {
        const ObjectRef ref = find(designer, QStringLiteral("Total"));
        selectByClick(designer, ref);
        QTest::keyClick(designer->canvas(), Qt::Key_Down);
        QVERIFY(designer->isWindowModified());
        // Armed just before the close, so the question raised by the unsaved change is answered
        // with this row's button.
        const auto question = answerNextBox(answer);
        child<QPushButton>(designer, "closeButton")->click();
        QCOMPARE(designer->isVisible(), !closed);
    }));
    // The file's bytes differ from the ones it started with only when the answer saved.
    QCOMPARE(test::bytesOf(templateRelativePath()) != before, saved);
}

void TemplateDesignerTest::objectsAreDrawnWhereTheReportPrintsThem_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QString longText = QStringLiteral("Гидростанция с горизонтальным баком и ручным насосом, исполнение УХЛ");
    // Broken at the 38 mm inside a 40 mm object, Arial (Liberation Sans) 10 pt.
    const QStringList longLines{"Гидростанция с", "горизонтальным баком", "и ручным насосом,", "исполнение УХЛ"};
    // The enums go in as int columns and are turned back with HAlign(...) and VAlign(...) when
    // fetched.
    QTest::newRow("wrapped") << true << int(HAlign::Left) << int(VAlign::Top) << longText << longLines;
    QTest::newRow("wrapped, centred") << true << int(HAlign::Center) << int(VAlign::Center) << longText << longLines;
    // Without wrapping, only the text's own line break splits it.
    QTest::newRow("own line breaks, right") << false << int(HAlign::Right) << int(VAlign::Bottom)
                                             << QStringLiteral("Итого:\nс НДС") << QStringList{"Итого:", "с НДС"};
}

// The designer shows an object as the report will print it: the same lines,
// each where its alignment puts it inside the object, read back from a PDF of
// each by poppler.
void TemplateDesignerTest::objectsAreDrawnWhereTheReportPrintsThem()
{
    QFETCH(bool, wrap);
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TextObject object;
    object.name = QStringLiteral("Note");
    object.rect = QRectF(0, 0, 40, 24);
    object.text = text;
    object.wrap = wrap;
    object.hAlign = HAlign(hAlign);
    object.vAlign = VAlign(vAlign);
    object.fill = QColor(0xee, 0xf4, 0xff);
    object.frame = Frame{true, true, true, true, 1.0};
    ReportTemplate reportTemplate;
    // The title band is exactly as tall as the object; a data band with no objects follows it.
    reportTemplate.bands.push_back(Band{BandKind::ReportTitle, object.rect.height(), {object}});
    reportTemplate.bands.push_back(Band{BandKind::Data, 6, {}});
    // The report title starts the page, inside its 10 mm margins.
    const QRectF placed(10, 10, 40, 24);
    QTemporaryDir dir;

    // Laid out with no rows, the template yields one page whose first item must already hold the
    // expected lines.
    const PreparedReport report = layOut(reportTemplate, {});
    QCOMPARE(report.pages.size(), size_t(1));
    QCOMPARE(report.pages.front().items.front().lines, lines);
    const QString printed = dir.filePath(QStringLiteral("report.pdf"));
    exportPdf(report, printed);
    checkPlaced(pdfLines(printed), lines, placed, HAlign(hAlign), VAlign(vAlign));
    // When the printed report is already off, the designer's drawing is not compared against it.
    if (QTest::currentTestFailed())
        return;

    // The designer's item painted at the same place of an A4 page.
    TextItem item(ObjectRef{BandKind::ReportTitle, 0}, object, nullptr);
    QStyleOptionGraphicsItem option;
    const QString shown = dir.filePath(QStringLiteral("designer.pdf"));
    {
        // The writer and painter live in this block, so the PDF is finished and written before it
        // is read.
        QPdfWriter writer(shown);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Dots per inch divided by 25.4 gives dots per millimetre, so after scaling the painter
        // works in millimetres, as the item does; 1200 dpi would give about 47.24.
        const double pixelsPerMm = writer.resolution() / 25.4;
        painter.scale(pixelsPerMm, pixelsPerMm);
        // Moving the origin to (10, 10) mm puts the item where the report title prints it.
        painter.translate(placed.topLeft());
        item.paint(&painter, &option, nullptr);
    }
    checkPlaced(pdfLines(shown), lines, placed, HAlign(hAlign), VAlign(vAlign));

    // Its fill and frame, as a picture at 6 pixels to the millimetre.
    QImage picture(QSize(40 * 6 + 4, 24 * 6 + 4), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // The object's top left corner falls on pixel (2, 2).
        painter.translate(2, 2);
        painter.scale(6, 6);
        item.paint(&painter, &option, nullptr);
    }
    // Half a millimetre inside the top left corner lies no text and no frame.
    QCOMPARE(picture.pixelColor(2 + 3, 2 + 3), QColor(0xee, 0xf4, 0xff));
    // Pixel (122, 2) lies on the top edge 20 mm in, where the frame must be dark.
    QVERIFY(picture.pixelColor(2 + 20 * 6, 2).lightness() < 100);
}

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because the class is declared in this source file.
QTEST_MAIN(TemplateDesignerTest)
#include "tst_templatedesigner.moc"
