// Measures 4 to 8: what the user does with a finished configuration. Each is
// driven through the program's own code on the demo catalogue, and each
// floor does the bare minimum of the same work with the library underneath
// (SQLite, QPdfWriter, libxlsxwriter), measured in the same run.
#include "measures.h"

#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"
#include "catalogue/reportlines.h"
#include "circuit/circuitlayout.h"
#include "circuit/circuitmodel.h"
#include "circuit/circuitpainter.h"
#include "common/configuration.h"
#include "config_files/configurationfile.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportfonts.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reportprinting.h"
#include "specification/report/reporttemplate.h"
#include "specification/specificationbuilder.h"
#include "specification/specificationwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <map>

using kvartson::Configuration;
using kvartson::LookupList;
using kvartson::MainWindow;
using kvartson::ReportLine;

namespace {

// Scratch files of the measures; gone when the suite ends.
QString scratchFile(const QString &name)
{
    static QTemporaryDir folder;
    return folder.filePath(name);
}

void fail(const QSqlQuery &query)
{
    qFatal("%s", qPrintable(query.lastError().text()));
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        fail(query);
    return query;
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        fail(query);
}

void exec(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        fail(query);
}

QList<int> idsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)))
        fail(query);
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

} // namespace

// Every box of the first page ticked and every list that shows no choice set
// to its first row, as a user completes a unit; twice, since a box or a
// choice opens further lists.
void chooseEverything(MainWindow *main)
{
    for (int round = 0; round < 3; ++round) {
        for (QCheckBox *box : main->findChildren<QCheckBox *>()) {
            if (box->window() == main && box->isVisible() && box->isEnabled())
                box->setChecked(true);
        }
        for (LookupList *list : main->findChildren<LookupList *>()) {
            if (list->window() != main || !list->isVisible() || !list->isEnabled() || list->isChosen())
                continue;
            kvartson::Dataset *dataset = list->dataset();
            if (dataset && dataset->count() > 0)
                list->setKey(dataset->valueAt(0, list->keyColumn()));
        }
        QCoreApplication::processEvents();
    }
}

// The page's configuration with the given number of plate and valve rows,
// cycling through the catalogue's subplates and valves.
Configuration fullConfiguration(MainWindow *main, int plates, int valves)
{
    chooseEverything(main);
    Configuration configuration = main->configurationCommands()->produce();
    const QSqlDatabase db = main->catalogue()->database();
    const QList<int> plateIds = idsOf(db, QStringLiteral("subplateall"));
    const QList<int> valveIds = idsOf(db, QStringLiteral("valveall"));
    configuration.valvesAndPlates = true;
    configuration.plates.clear();
    configuration.valves.clear();
    for (int i = 0; i < plates; ++i)
        configuration.plates.append({plateIds.at(i % plateIds.size()), 1 + i % 3});
    for (int i = 0; i < valves; ++i)
        configuration.valves.append({valveIds.at(i % valveIds.size()), 1 + i % 2, QStringLiteral("24")});
    return configuration;
}

namespace {

// The page showing a full configuration with these plate and valve rows,
// applied as opening a file applies it.
void showFull(MainWindow *main, int plates, int valves)
{
    const QStringList skipped = main->configurationCommands()->apply(fullConfiguration(main, plates, valves));
    if (!skipped.isEmpty())
        qFatal("rows skipped: %s", qPrintable(skipped.join(QLatin1String(", "))));
}

QList<ReportLine> sampleLines(int count)
{
    QList<ReportLine> lines;
    for (int i = 0; i < count; ++i) {
        ReportLine line;
        line.n = i + 1;
        line.description = QStringLiteral("Распределитель с электроуправлением, строка %1, %2 В").arg(i + 1).arg(24);
        line.code = QStringLiteral("HT-DS3-S%1-24DC").arg(i % 9 + 1);
        line.kol = 1 + i % 4;
        line.cenap = 100.0 + i % 250 + 0.5;
        line.cena = line.cenap;
        line.summa = line.kol * line.cena;
        lines << line;
    }
    return lines;
}

void insertLines(const QSqlDatabase &db, const QList<ReportLine> &lines)
{
    QSqlDatabase connection = db;
    QSqlQuery insert = prepared(db, QStringLiteral(
        "INSERT INTO report (n, description, code, kol, cena, summa, cenap) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    connection.transaction();
    for (const ReportLine &line : lines) {
        insert.addBindValue(line.n);
        insert.addBindValue(line.description);
        insert.addBindValue(line.code);
        insert.addBindValue(line.kol);
        insert.addBindValue(line.cena);
        insert.addBindValue(line.summa);
        insert.addBindValue(line.cenap);
        exec(insert);
    }
    connection.commit();
}

// 4. "Спецификация" on a full unit with 200 plate and 200 valve rows: the
// page's configuration read and its lines built and stored.
void specificationBuild(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    showFull(main, 200, 200);
    const QSqlDatabase db = main->catalogue()->database();
    int lines = 0;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            const Configuration configuration = main->configurationCommands()->produce();
            lines = int(kvartson::SpecificationBuilder(db).build(configuration).lines.size());
        }));
    }
    state.counters["lines"] = lines;
}

// Its floor: the same lines inserted with one prepared statement in one
// transaction.
void specificationFloor(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    showFull(main, 200, 200);
    const QSqlDatabase db = main->catalogue()->database();
    kvartson::SpecificationBuild build;
    kvartson::SpecificationBuilder(db).collect(main->configurationCommands()->produce(), build);
    for (auto _ : state) {
        exec(db, QStringLiteral("DELETE FROM report"));
        state.SetIterationTime(timed([&] { insertLines(db, build.lines); }));
    }
    state.counters["lines"] = double(build.lines.size());
}

// 5. A discount entered in the specification window with 1 000 lines (one
// keystroke and Enter, which puts it in force), until the window has drawn
// the new prices.
void discountKey(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    const QSqlDatabase db = main->catalogue()->database();
    kvartson::ReportLines(db).replaceAll(sampleLines(1000));
    auto *window = qobject_cast<kvartson::SpecificationWindow *>(runningProgram()->window("f_report"));
    if (!window)
        qFatal("no f_report");
    window->discountField()->clear();
    window->showLines();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("f_report not exposed");
    QLineEdit *discount = window->discountField();
    discount->setFocus();
    bool typing = true;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            QTest::keyClick(discount, typing ? Qt::Key_5 : Qt::Key_Backspace);
            QTest::keyClick(discount, Qt::Key_Return);
            QCoreApplication::processEvents();
        }));
        typing = !typing;
    }
    discount->clear();
    window->reject();
    QCoreApplication::processEvents();
}

// 6. Opening and saving a configuration file with 1 000 plate and 1 000
// valve rows, through the commands behind the menu's "Открыть" and
// "Сохранить" once a name is chosen.
QString largeFile(MainWindow *main)
{
    const QString path = scratchFile(QStringLiteral("large.hpk"));
    if (!QFileInfo::exists(path))
        kvartson::ConfigurationFile::write(path, fullConfiguration(main, 1000, 1000));
    return path;
}

void fileOpen(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    const QString path = largeFile(main);
    for (auto _ : state)
        state.SetIterationTime(timed([&] { main->configurationCommands()->openFile(path); }));
    state.counters["plates"] = main->catalogue()->dataset(QStringLiteral("userplate"))->count();
}

void fileSave(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    main->configurationCommands()->openFile(largeFile(main));
    const QString saved = scratchFile(QStringLiteral("saved.hpk"));
    for (auto _ : state)
        state.SetIterationTime(timed([&] { main->configurationCommands()->saveAs(saved); }));
}

// Their floor: the rows of the file looked up in the catalogue by id and
// inserted into the lists, in one transaction.
void fileFloor(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    const Configuration configuration = kvartson::ConfigurationFile::read(largeFile(main));
    QSqlDatabase db = main->catalogue()->database();
    QSqlQuery findPlate = prepared(db, QStringLiteral("SELECT code, description, euro FROM subplateall WHERE id = ?"));
    QSqlQuery addPlate = prepared(db, QStringLiteral(
        "INSERT INTO userplate (code, description, euro, kol, id) VALUES (?, ?, ?, ?, ?)"));
    QSqlQuery findValve = prepared(db, QStringLiteral(
        "SELECT id_type, code, description, euro FROM valveall WHERE id = ?"));
    QSqlQuery addValve = prepared(db, QStringLiteral(
        "INSERT INTO uservalve (id_type, code, description, euro, kol, volt, id) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const auto copyFound = [](QSqlQuery &find, int id, QSqlQuery &insert, int columns) {
        find.addBindValue(id);
        exec(find);
        if (!find.next())
            qFatal("row %d missing", id);
        for (int column = 0; column < columns; ++column)
            insert.addBindValue(find.value(column));
        find.finish();
    };
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            db.transaction();
            exec(db, QStringLiteral("DELETE FROM userplate"));
            exec(db, QStringLiteral("DELETE FROM uservalve"));
            for (const Configuration::PlateRow &row : configuration.plates) {
                copyFound(findPlate, row.id, addPlate, 3);
                addPlate.addBindValue(row.quantity);
                addPlate.addBindValue(row.id);
                exec(addPlate);
            }
            for (const Configuration::ValveRow &row : configuration.valves) {
                copyFound(findValve, row.id, addValve, 4);
                addValve.addBindValue(row.quantity);
                addValve.addBindValue(row.voltage);
                addValve.addBindValue(row.id);
                exec(addValve);
            }
            db.commit();
        }));
    }
}

// 7. A 1 000-line specification laid out by the shipped template and
// exported, as the preview's export and the command line do it. A
// spreadsheet is a table, not pages: the XLSX is made from the template and
// lines without the page layout.
struct ExportInput
{
    kvartson::report::ReportTemplate reportTemplate;
    kvartson::report::ReportRows rows;
};

const ExportInput &exportInput(const QString &folder)
{
    static std::map<QString, ExportInput> inputs;
    auto found = inputs.find(folder);
    if (found == inputs.end()) {
        ExportInput input{kvartson::report::ReportTemplate::load(
                              QDir(folder).filePath(kvartson::report::templateRelativePath())),
                          kvartson::report::toReportRows(sampleLines(1000))};
        found = inputs.emplace(folder, std::move(input)).first;
    }
    return found->second;
}

void exportTo(benchmark::State &state, const QString &folder, bool pdf)
{
    const ExportInput &input = exportInput(folder);
    const QString path = scratchFile(pdf ? QStringLiteral("export.pdf") : QStringLiteral("export.xlsx"));
    size_t pages = 0;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            if (pdf) {
                const kvartson::report::PreparedReport prepared =
                    kvartson::report::layOut(input.reportTemplate, input.rows);
                pages = prepared.pages.size();
                kvartson::report::exportPdf(prepared, path);
            } else {
                kvartson::report::exportXlsx(kvartson::report::ReportSheet::of(input.reportTemplate, input.rows), path);
            }
        }));
    }
    state.counters["pages"] = double(pages);
}

// The PDF floor: a bare QPdfWriter of the same page and resolution drawing
// the same pages as plain QPainter code would: each filled cell's fill, each
// laid-out line of text in its font, colour and place (a centred or
// right-aligned line measured first), and each band's grid as plain lines
// of the frames' width, a side two cells share drawn once. Where the lines
// break and where the bands fall is the layout's, taken as it stands.
void pdfFloor(benchmark::State &state, const QString &folder)
{
    using namespace kvartson::report;
    const ExportInput &input = exportInput(folder);
    const PreparedReport prepared = layOut(input.reportTemplate, input.rows);
    const QString path = scratchFile(QStringLiteral("floor.pdf"));
    struct Font
    {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
    };
    std::vector<Font> fonts;
    const auto fontOf = [&fonts](const FontSpec &spec) -> const Font & {
        for (const Font &font : fonts)
            if (font.spec == spec)
                return font;
        const QFont font = layoutFont(spec);
        return fonts.emplace_back(Font{spec, font, QFontMetricsF(font)});
    };
    const double padX = paddingX * unitsPerMm;
    const double padY = paddingY * unitsPerMm;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            QPdfWriter writer(path);
            writer.setResolution(1200);
            writer.setPageSize(QPageSize(prepared.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            QPainter painter(&writer);
            const double scale = writer.resolution() / 25.4 / unitsPerMm;
            painter.scale(scale, scale);
            for (size_t i = 0; i < prepared.pages.size(); ++i) {
                if (i > 0)
                    writer.newPage();
                const std::vector<LaidText> &items = prepared.pages[i].items;
                const FontSpec *current = nullptr;
                for (const LaidText &item : items) {
                    const QRectF rect(item.rect.topLeft() * unitsPerMm, item.rect.size() * unitsPerMm);
                    if (item.fill.isValid())
                        painter.fillRect(rect, item.fill);
                    const Font &font = fontOf(item.font);
                    if (!current || !(*current == item.font)) {
                        painter.setFont(font.font);
                        current = &item.font;
                    }
                    painter.setPen(item.colour);
                    const double line = font.metrics.lineSpacing();
                    const double height = item.lines.size() * line;
                    double y = rect.top() + padY;
                    if (item.vAlign == VAlign::Center)
                        y = rect.top() + (rect.height() - height) / 2;
                    else if (item.vAlign == VAlign::Bottom)
                        y = rect.bottom() - padY - height;
                    for (const QString &text : item.lines) {
                        double x = rect.left() + padX;
                        if (item.hAlign == HAlign::Center)
                            x = rect.left() + (rect.width() - font.metrics.horizontalAdvance(text)) / 2;
                        else if (item.hAlign == HAlign::Right)
                            x = rect.right() - padX - font.metrics.horizontalAdvance(text);
                        if (!text.isEmpty())
                            painter.drawText(QPointF(x, y + font.metrics.ascent()), text);
                        y += line;
                    }
                }
                // The grid, band by band.
                QList<QLineF> lines;
                double width = -1;
                double bandTop = -1;
                const auto flush = [&] {
                    if (lines.isEmpty())
                        return;
                    QPen pen(Qt::black, width);
                    pen.setCapStyle(Qt::SquareCap);
                    painter.setPen(pen);
                    painter.drawLines(lines);
                    lines.clear();
                };
                const auto add = [&lines](const QLineF &side) {
                    if (!lines.contains(side))
                        lines.append(side);
                };
                for (const LaidText &item : items) {
                    if (!item.frame.any())
                        continue;
                    const double frameWidth = item.frame.width * 25.4 / 72.0 * unitsPerMm;
                    if (frameWidth != width || item.bandTop != bandTop)
                        flush();
                    width = frameWidth;
                    bandTop = item.bandTop;
                    const QRectF rect(item.rect.topLeft() * unitsPerMm, item.rect.size() * unitsPerMm);
                    if (item.frame.top)
                        add(QLineF(rect.topLeft(), rect.topRight()));
                    if (item.frame.bottom)
                        add(QLineF(rect.bottomLeft(), rect.bottomRight()));
                    if (item.frame.left)
                        add(QLineF(rect.topLeft(), rect.bottomLeft()));
                    if (item.frame.right)
                        add(QLineF(rect.topRight(), rect.bottomRight()));
                }
                flush();
            }
        }));
    }
}

// The XLSX floor: bare libxlsxwriter writing the same table: a header row,
// one row per line with its texts and numbers, each line's sum as the
// product of its quantity and price and the total as their sum, both
// formulas with their values.
void xlsxFloor(benchmark::State &state, const QString &folder)
{
    const ExportInput &input = exportInput(folder);
    const QByteArray path = QFile::encodeName(scratchFile(QStringLiteral("floor.xlsx")));
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            lxw_workbook *workbook = workbook_new(path.constData());
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
            const char *captions[] = {"№", "Описание", "Код", "К-во", "Цена, евро", "Сумма, евро"};
            for (lxw_col_t c = 0; c < 6; ++c)
                worksheet_write_string(sheet, 0, c, captions[c], nullptr);
            lxw_row_t row = 1;
            double total = 0;
            for (const kvartson::report::ReportRow &line : input.rows) {
                worksheet_write_number(sheet, row, 0, line.n, nullptr);
                worksheet_write_string(sheet, row, 1, line.description.toUtf8().constData(), nullptr);
                worksheet_write_string(sheet, row, 2, line.code.toUtf8().constData(), nullptr);
                worksheet_write_number(sheet, row, 3, line.kol, nullptr);
                worksheet_write_number(sheet, row, 4, line.cena, nullptr);
                const QByteArray formula = QStringLiteral("=D%1*E%1").arg(row + 1).toUtf8();
                worksheet_write_formula_num(sheet, row, 5, formula.constData(), nullptr, line.summa);
                total += line.summa;
                ++row;
            }
            const QByteArray sum = QStringLiteral("=SUM(F2:F%1)").arg(row).toUtf8();
            worksheet_write_formula_num(sheet, row + 1, 5, sum.constData(), nullptr, total);
            workbook_close(workbook);
        }));
    }
}

// 8. The circuit diagram of a unit with twenty valve stations of mixed
// schemes and actuation: the model read from the catalogue, its layout and
// its painting on an A4 page at 150 dots per inch.
void circuitDraw(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    const QSqlDatabase db = main->catalogue()->database();
    Configuration configuration = main->configurationCommands()->produce();
    configuration.valvesAndPlates = true;
    configuration.valves.clear();
    QSqlQuery valves(db);
    if (!valves.exec(QStringLiteral("SELECT id, volt FROM valveall ORDER BY id")))
        fail(valves);
    while (valves.next() && configuration.valves.size() < 20) {
        const int volt = valves.value(1).toInt();
        configuration.valves.append({valves.value(0).toInt(), 1,
                                     volt == 0 ? QStringLiteral("Ручное управление") : QStringLiteral("%1 В").arg(volt)});
    }
    const QString symbols = kvartson::circuitSymbolFolder(folder);
    QImage page(1754, 1240, QImage::Format_RGB32);
    int stations = 0;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] {
            const kvartson::CircuitModel model = kvartson::buildCircuit(db, configuration, symbols, {});
            const kvartson::CircuitLayout layout = kvartson::layOutCircuit(model);
            page.fill(Qt::white);
            QPainter painter(&page);
            kvartson::paintCircuit(painter, model, layout, QRectF(page.rect()));
            stations = model.count(kvartson::CircuitElement::Kind::Valve);
        }));
    }
    state.counters["stations"] = stations;
}

} // namespace

void registerWorkMeasures(const BenchFolders &folders)
{
    const QString demo = folders.demo;
    const auto on = [demo](void (*measure)(benchmark::State &, const QString &)) {
        return [demo, measure](benchmark::State &state) { measure(state, demo); };
    };
    add("specification/build", demo, on(specificationBuild));
    add("specification/floor", demo, on(specificationFloor));
    add("discount/key", demo, on(discountKey));
    add("file/open", demo, on(fileOpen));
    add("file/save", demo, on(fileSave));
    add("file/floor", demo, on(fileFloor));
    add("export/pdf", demo, [demo](benchmark::State &state) { exportTo(state, demo, true); });
    add("export/pdf_floor", demo, on(pdfFloor));
    add("export/xlsx", demo, [demo](benchmark::State &state) { exportTo(state, demo, false); });
    add("export/xlsx_floor", demo, on(xlsxFloor));
    add("circuit/draw", demo, on(circuitDraw));
}

std::vector<TableReporter::Row> workTableRows()
{
    return {
        {"4. specification of 200 plate and 200 valve rows, demo", "specification/build", "", "specification/floor",
         "<= 3 x", 3, 0},
        {"5. one discount entered, 1 000 lines", "discount/key", "", "", "<= 20 ms", 0, 20},
        {"6. open a .hpk of 1 000 plate and 1 000 valve rows", "file/open", "", "file/floor", "<= 3 x", 3, 0},
        {"6. save a .hpk of 1 000 plate and 1 000 valve rows", "file/save", "", "file/floor", "<= 3 x", 3, 0},
        {"7. lay out and export 1 000 lines to PDF", "export/pdf", "", "export/pdf_floor", "<= 1.3 x", 1.3, 0},
        {"7. export 1 000 lines to XLSX", "export/xlsx", "", "export/xlsx_floor", "<= 1.5 x", 1.5, 0},
        {"8. circuit diagram of twenty stations: model, layout, painting", "circuit/draw", "", "", "<= 20 ms", 0, 20},
    };
}
