/*
 * Turns the process's arguments into a CommandLine and runs the windowless specification. parse()
 * sorts the options into an action: the window, help, version, a specification run, or a refusal
 * with its reason. A specification run reaches runSpecification(), which checks the discount, the
 * formats, the output folders, the configuration, the catalogue and the template before any work.
 * It then builds the page unseen, applies the configuration, and writes the circuit diagram and/or
 * the specification. Each fault becomes one line on err, with exit status 1.
 */
#include "app/commandline.h"

#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "circuit/circuitmodel.h"
#include "circuit/circuitpainter.h"
#include "catalogue/reportlines.h"
#include "common/errorguard.h"
#include "common/numbers.h"
#include "common/usererror.h"
#include "config_files/configurationfile.h"
#include "specification/pricing.h"
#include "specification/report/reportcircuit.h"
#include "specification/report/reportcsv.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reportprinting.h"
#include "specification/report/reporttemplate.h"
#include "specification/reportlinesmodel.h"
#include "specification/specificationbuilder.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <iterator>
#include <optional>

namespace kvartson {

namespace {

// The option names are shared by the parser set-up in parse() and by the messages, which name an
// option as "--" plus the same word.
const QString specificationOption = QStringLiteral("specification");
const QString outputOption = QStringLiteral("output");
const QString discountOption = QStringLiteral("discount");
const QString formatOption = QStringLiteral("format");
const QString catalogueOption = QStringLiteral("catalogue");
const QString circuitOption = QStringLiteral("circuit");
const QString desktopOption = QStringLiteral("desktop");

// Pairs a lowercase name with its format, so that a --format value and a file's extension are both
// read from one table.
struct FormatName
{
    const char *name;
    OutputFormat format;
};

// --format names first, then the further extensions that name a format.
constexpr FormatName formatNames[] = {
    {"pdf", OutputFormat::Pdf},   {"xlsx", OutputFormat::Xlsx}, {"rtf", OutputFormat::Rtf},
    {"jpeg", OutputFormat::Jpeg}, {"csv", OutputFormat::Csv},   {"jpg", OutputFormat::Jpeg},
};
// Only the first five entries answer --format; "jpg" sits after them, so it names JPEG only as an
// extension. For example, --format jpg is refused, while --output quote.jpg gives JPEG.
constexpr int optionFormats = 5;

// Scans the first `candidates` entries without regard to case, so "PDF" and "Pdf" both give Pdf;
// no match gives nullopt, and the caller words the error.
std::optional<OutputFormat> formatNamed(const QString &name, int candidates)
{
    for (int i = 0; i < candidates; ++i) {
        if (name.compare(QLatin1String(formatNames[i].name), Qt::CaseInsensitive) == 0)
            return formatNames[i].format;
    }
    return std::nullopt;
}

QString shown(const QString &path)
{
    // Paths in messages and in the summary use the platform's own separators.
    return QDir::toNativeSeparators(path);
}

// One line for each message, however many lines the driver's text has.
QString oneLine(QString text)
{
    // CRLF is replaced before the lone LF, so a Windows line break becomes one space rather than
    // two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// What QCommandLineParser says in English, in the words of the rest of the
// command line.
QString parserFault(const QCommandLineParser &parser)
{
    // Unknown options come first and only the first is named; a one-letter name gets one dash and
    // a longer one two, e.g. "x" gives "-x" and "foo" gives "--foo".
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = unknown.constFirst();
        return QStringLiteral("неизвестный параметр «%1%2»")
            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    // These patterns match the parser's English error text and capture the option's name; text
    // that matches neither is passed on in full after a general phrase.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.?$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.?$"));
    const QString text = parser.errorText();
    if (const QRegularExpressionMatch match = missing.match(text); match.hasMatch())
        return QStringLiteral("не указано значение параметра «%1»").arg(match.captured(1));
    if (const QRegularExpressionMatch match = unexpected.match(text); match.hasMatch())
        return QStringLiteral("параметр «%1» не принимает значения").arg(match.captured(1));
    return QStringLiteral("неверные параметры: %1").arg(text);
}

// The output is written only into a folder that is there: checked before any
// work, so that a wrong folder costs nothing.
void checkOutputFolder(const QString &output)
{
    const QFileInfo target(output);
    // The folder is the target's absolute path, so a bare "quote.pdf" is checked against the
    // current directory.
    const QFileInfo folder(target.absolutePath());
    const auto refuse = [&](const QString &fault) {
        throw UserError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown(output), fault));
    };
    if (!folder.isDir())
        refuse(QStringLiteral("папка «%1» не существует").arg(shown(folder.filePath())));
    if (!folder.isWritable())
        refuse(QStringLiteral("папка «%1» закрыта для записи").arg(shown(folder.filePath())));
    // A target that is itself a folder is refused even though its parent is writable.
    if (target.isDir())
        refuse(QStringLiteral("это папка"));
}

// Failures of the page's rules, which the window would show in its error box.
class FaultCollector
{
public:
    // Installs a reporter that gathers every message and keeps the one it replaced; the destructor
    // puts that one back, so collecting lasts exactly as long as the object.
    FaultCollector()
        : m_previous(setErrorReporter([this](const QString &message) { m_faults << message; }))
    {
    }
    ~FaultCollector() { setErrorReporter(m_previous); }

    // Throws the first fault collected, with what it happened to.
    void throwIfAny(const QString &subject) const
    {
        if (!m_faults.isEmpty())
            throw UserError(QStringLiteral("%1: %2").arg(subject, m_faults.constFirst()));
    }

private:
    // Messages in the order they were reported; throwIfAny() uses only the first.
    QStringList m_faults;
    ErrorReporter m_previous;
};

// Returns the files actually written: CSV and XLSX are made straight from the rows, and the other
// formats are laid out into pages first. JPEG may return several names, one per page.
QStringList writeOutput(OutputFormat format, const report::ReportTemplate &reportTemplate,
                        const report::ReportRows &rows, const QByteArray &circuit, const QString &output)
{
    if (format == OutputFormat::Csv) {
        report::exportCsv(rows, output);
        return {output};
    }
    if (format == OutputFormat::Xlsx) {
        report::exportXlsx(report::ReportSheet::of(reportTemplate, rows, QDate::currentDate(), circuit), output);
        return {output};
    }
    const report::PreparedReport prepared = report::layOut(reportTemplate, rows, QDate::currentDate(), circuit);
    switch (format) {
    case OutputFormat::Pdf:
        report::exportPdf(prepared, output);
        break;
    case OutputFormat::Rtf:
        report::exportRtf(prepared, output);
        break;
    case OutputFormat::Jpeg:
        return report::exportJpeg(prepared, output);
    // Xlsx and Csv have already returned above; they are listed so that the switch covers every
    // enumerator.
    case OutputFormat::Xlsx:
    case OutputFormat::Csv:
        break;
    }
    return {output};
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Single-dash words stay whole: "-platform" is Qt's, not -p -l -a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options with a value name take one; --desktop, help and version are plain switches.
    parser.addOption({specificationOption, QString(), QStringLiteral("file")});
    parser.addOption({outputOption, QString(), QStringLiteral("file")});
    parser.addOption({discountOption, QString(), QStringLiteral("percent")});
    parser.addOption({formatOption, QString(), QStringLiteral("format")});
    parser.addOption({catalogueOption, QString(), QStringLiteral("location")});
    parser.addOption({circuitOption, QString(), QStringLiteral("file")});
    parser.addOption({desktopOption, QString()});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QString()});
    // The result is kept for later: a window start ignores parse faults, and only a specification
    // run reports them.
    const bool parsed = parser.parse(arguments);

    CommandLine command;
    // --catalogue is checked before anything else, for every action, since the window uses it too.
    command.catalogue = parser.value(catalogueOption);
    if (parser.values(catalogueOption).size() > 1) {
        command.action = Action::Refused;
        command.fault = QStringLiteral("--%1 указан больше одного раза").arg(catalogueOption);
        return command;
    }
    // An option given with an empty value, as in --catalogue "", is refused apart from an absent
    // one.
    if (parser.isSet(catalogueOption) && command.catalogue.isEmpty()) {
        command.action = Action::Refused;
        command.fault = QStringLiteral("--%1: не указан каталог").arg(catalogueOption);
        return command;
    }
    // Any one of these five options makes this a specification run; --catalogue and --desktop
    // alone do not.
    const bool asked = parser.isSet(specificationOption) || parser.isSet(outputOption)
        || parser.isSet(discountOption) || parser.isSet(formatOption) || parser.isSet(circuitOption);
    if (parser.isSet(desktopOption)) {
        if (asked) {
            command.action = Action::Refused;
            command.fault = QStringLiteral("--%1 только для окна программы; спецификацию делают в рабочей папке")
                                .arg(desktopOption);
            return command;
        }
        // At most one positional argument, the file to open; value(0) gives an empty string when
        // there is none.
        if (parser.positionalArguments().size() > 1) {
            command.action = Action::Refused;
            command.fault = QStringLiteral("--%1: открывается один файл конфигурации").arg(desktopOption);
            return command;
        }
        command.desktop = true;
        command.openedFile = parser.positionalArguments().value(0);
    }
    // Help is checked before version, so giving both gives Help; with --desktop, desktop stays set
    // alongside either.
    if (!asked) {
        // The window takes whatever else it is given, as it always did.
        if (parser.isSet(QStringLiteral("help")))
            command.action = Action::Help;
        else if (parser.isSet(QStringLiteral("version")))
            command.action = Action::Version;
        return command;
    }
    // From here every return is a refusal, until all checks have passed.
    command.action = Action::Refused;
    if (!parsed) {
        command.fault = parserFault(parser);
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.fault = QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().constFirst());
        return command;
    }
    // value() would silently take the last of several values, so any repeat is refused.
    for (const QString &option : {specificationOption, outputOption, discountOption, formatOption, circuitOption}) {
        if (parser.values(option).size() > 1) {
            command.fault = QStringLiteral("--%1 указан больше одного раза").arg(option);
            return command;
        }
    }
    command.configuration = parser.value(specificationOption);
    command.output = parser.value(outputOption);
    command.discount = parser.value(discountOption);
    command.format = parser.value(formatOption);
    command.circuit = parser.value(circuitOption);
    // --specification is required, even when only a circuit is asked for.
    if (command.configuration.isEmpty()) {
        command.fault = QStringLiteral("не указан файл конфигурации (--specification)");
        return command;
    }
    if (parser.isSet(circuitOption) && command.circuit.isEmpty()) {
        command.fault = QStringLiteral("--%1: не указан файл схемы").arg(circuitOption);
        return command;
    }
    // One of the two outputs is needed: --circuit alone is a valid run that draws only the
    // diagram.
    if (command.output.isEmpty() && command.circuit.isEmpty()) {
        command.fault = QStringLiteral("не указан файл спецификации (--output)");
        return command;
    }
    // The same reader that runSpecification() uses later, so a bad value is refused here as a
    // wrong option.
    try {
        discountOf(command.discount); // a wrong discount is a wrong option
    } catch (const UserError &error) {
        command.fault = error.message();
        return command;
    }
    command.action = Action::Specification;
    return command;
}

QString CommandLine::versionText()
{
    // KVARTSON_FILE_VERSION is joined to the literal at compile time, so it must expand to a
    // string literal.
    return QStringLiteral("Кварцон " KVARTSON_FILE_VERSION);
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Использование:\n"
        "  kvartson [--catalogue КАТАЛОГ]\n"
        "      окно программы\n"
        "  kvartson --desktop [ФАЙЛ.hpk]\n"
        "      окно программы, как его открывает меню: рабочая папка\n"
        "      $XDG_DATA_HOME/kvartson (обычно ~/.local/share/kvartson), при первом\n"
        "      запуске она готовится из демонстрационной или для сервера каталога\n"
        "  kvartson --specification ФАЙЛ.hpk --output ФАЙЛ [--discount ПРОЦЕНТ] [--format ФОРМАТ]\n"
        "           [--catalogue КАТАЛОГ]\n"
        "      спецификация без окна и без экрана\n"
        "  kvartson --specification ФАЙЛ.hpk --circuit ФАЙЛ.svg|ФАЙЛ.pdf [--output ФАЙЛ …]\n"
        "      гидравлическая схема установки (и спецификация, если указан --output)\n"
        "\n"
        "Конфигурация открывается так же, как «Файл» → «Открыть», спецификация строится,\n"
        "как кнопкой «Спецификация», скидка применяется, как полем «Скидка», а документ\n"
        "раскладывается по шаблону Reports/spez.ktpl и пишется, как экспорт из\n"
        "предварительного просмотра. Текущая папка — рабочая папка программы: в ней\n"
        "Data/, Images/ и Reports/. Файл каталога не изменяется и не блокируется:\n"
        "программа может быть открыта на том же каталоге.\n"
        "\n"
        "Параметры:\n"
        "  --specification ФАЙЛ  файл конфигурации (.hpk)\n"
        "  --output ФАЙЛ         файл спецификации; прежний файл заменяется, только\n"
        "                        когда новый записан целиком\n"
        "  --discount ПРОЦЕНТ    скидка в процентах, от 0 до 100; дробная часть\n"
        "                        через точку или запятую (7.5 или 7,5); без параметра\n"
        "                        скидка, сохраненная в файле конфигурации, иначе\n"
        "                        цены по каталогу\n"
        "  --format ФОРМАТ       pdf, xlsx, rtf, jpeg или csv; без параметра — по\n"
        "                        расширению файла: .pdf, .xlsx, .rtf, .jpg, .jpeg, .csv\n"
        "  --circuit ФАЙЛ        гидравлическая схема установки: .svg или .pdf (по\n"
        "                        расширению); прежний файл заменяется, только когда\n"
        "                        новый записан целиком\n"
        "  --catalogue КАТАЛОГ   каталог на сервере PostgreSQL:\n"
        "                        postgresql://пользователь@сервер:порт/база (пароль\n"
        "                        из PGPASSWORD или ~/.pgpass) или файл каталога;\n"
        "                        без параметра — раздел [server] файла\n"
        "                        Data/catalogue.ini, иначе Data/data.sqlite\n"
        "  -h, --help            эта справка\n"
        "  -v, --version         версия программы\n"
        "\n"
        "JPEG: каждая страница в своем файле: первая под именем из --output,\n"
        "следующие с «-2», «-3», … перед расширением (quote.jpg, quote-2.jpg, …).\n"
        "\n"
        "CSV: для программ. Кодировка UTF-8, строки через CRLF, первая строка — имена\n"
        "полей: n,description,code,kol,cena,summa,cenap (номер, описание, код,\n"
        "количество, цена со скидкой, сумма, цена по каталогу). Текст с запятой,\n"
        "кавычкой или переводом строки — в двойных кавычках, кавычки удвоены.\n"
        "Числа без пробелов и разделителей разрядов, дробная часть через точку при\n"
        "любых региональных настройках: n и kol — целые, цены и суммы в евро — с\n"
        "двумя знаками после точки (1234.50, -3.00).\n"
        "\n"
        "Вывод: при успехе одна строка итога (файл, число строк, сумма в евро).\n"
        "Ошибка — одна строка в поток ошибок с именем файла и причиной, код выхода 1\n"
        "(2 — неверные параметры), файл спецификации не пишется. Записи конфигурации,\n"
        "которых нет в каталоге, пропускаются и перечисляются в потоке ошибок; код\n"
        "выхода тогда 0.\n");
}

// An explicit --format wins and is matched against the five option names only; otherwise the
// output's extension is matched against the whole table.
OutputFormat outputFormatOf(const CommandLine &command)
{
    const QString all = QStringLiteral("pdf, xlsx, rtf, jpeg, csv");
    if (!command.format.isEmpty()) {
        if (const auto format = formatNamed(command.format, optionFormats))
            return *format;
        throw UserError(QStringLiteral("--format: неизвестный формат «%1», известны %2").arg(command.format, all));
    }
    // suffix() is the text after the last dot, so "quote.PDF" gives Pdf, while "quote" with no
    // extension gives an empty suffix and the error below.
    const QString extension = QFileInfo(command.output).suffix();
    if (const auto format = formatNamed(extension, int(std::size(formatNames))))
        return *format;
    throw UserError(QStringLiteral("%1: формат не известен по расширению файла, укажите --format (%2)")
                        .arg(shown(command.output), all));
}

CircuitFormat circuitFormatOf(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    // Both extensions are compared without regard to case, so "plan.SVG" is accepted.
    if (extension.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return CircuitFormat::Svg;
    if (extension.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return CircuitFormat::Pdf;
    throw UserError(QStringLiteral("--%1: %2: схема пишется в файл .svg или .pdf").arg(circuitOption, shown(path)));
}

double discountOf(const QString &text)
{
    // The discount field turns a typed full stop into the locale's separator;
    // here either mark means the decimals, whatever the locale.
    QString typed = text.trimmed();
    const QString separator = QLocale().decimalPoint();
    // Both marks become the locale's separator: with a comma locale, "7.5" and "7,5" both read as
    // 7,5.
    typed.replace(QLatin1Char('.'), separator);
    typed.replace(QLatin1Char(','), separator);
    // No value, or only spaces, means no discount.
    if (typed.isEmpty())
        return 0.0;
    double percent = 0.0;
    try {
        percent = Numbers::read(typed);
    } catch (const UserError &) {
        // The reader's own words are the window's; a script's reader gets Russian.
        throw UserError(QStringLiteral("--%1: «%2» не число").arg(discountOption, text));
    }
    // NaN fails every comparison, so it is tested on its own before the range; 0 and 100
    // themselves are accepted.
    if (std::isnan(percent) || percent < 0.0)
        throw UserError(QStringLiteral("--%1: скидка не может быть меньше 0 %").arg(discountOption));
    if (percent > 100.0)
        throw UserError(QStringLiteral("--%1: скидка не может быть больше 100 %").arg(discountOption));
    return percent;
}

int runSpecification(const CommandLine &command, QTextStream &out, QTextStream &err)
{
    const QString program = QStringLiteral("kvartson: ");
    const QString configurationName = shown(command.configuration);
    try {
        // Everything that can be checked is checked before any work.
        const bool specification = !command.output.isEmpty();
        const double percent = discountOf(command.discount);
        const OutputFormat format = specification ? outputFormatOf(command) : OutputFormat::Pdf;
        if (specification)
            checkOutputFolder(command.output);
        const bool drawsCircuit = !command.circuit.isEmpty();
        // Svg is likewise a placeholder when no circuit is drawn.
        const CircuitFormat circuitFormat = drawsCircuit ? circuitFormatOf(command.circuit) : CircuitFormat::Svg;
        if (drawsCircuit)
            checkOutputFolder(command.circuit);
        std::optional<Quote> savedQuote;
        const Configuration configuration = ConfigurationFile::read(command.configuration, &savedQuote);
        // As the window's first build after opening the file: its saved lines
        // and, unless one is given here, its saved discount.
        const double discount = command.discount.isEmpty() && savedQuote ? savedQuote->discount : percent;

        const QDir workingDirectory(QDir::currentPath());
        const CatalogueChoice choice = CatalogueChoice::of(workingDirectory.path(), command.catalogue);
        if (!choice.fault.isEmpty())
            throw UserError(choice.fault);
        const QString cataloguePath = choice.location.shown();
        // A server catalogue is not checked here; its faults come when the page opens it.
        if (!choice.location.isServer() && !QFileInfo::exists(choice.location.filePath))
            throw UserError(QStringLiteral("Каталог «%1» не найден").arg(cataloguePath));
        const QString templatePath = workingDirectory.filePath(report::templateRelativePath());
        std::optional<report::ReportTemplate> reportTemplate;
        // The template is needed only for the specification; a circuit-only run does not need
        // Reports/ at all.
        if (specification) {
            if (!QFileInfo::exists(templatePath))
                throw UserError(report::missingTemplateMessage(workingDirectory.path()));
            reportTemplate = report::ReportTemplate::load(templatePath);
        }

        // Created before the page so that faults reported while the page is built are caught. The
        // two throwIfAny() calls name the catalogue for faults at start and the configuration file
        // for faults while applying.
        FaultCollector faults;
        // The page as the program starts it, never shown, on lists of its own.
        MainWindow page(Catalogue::Scratch::Private, command.catalogue);
        faults.throwIfAny(QStringLiteral("Каталог «%1»").arg(cataloguePath));
        page.putFirstTypes();
        const QStringList skipped = page.configurationCommands()->apply(configuration);
        faults.throwIfAny(configurationName);

        // Built from what the page holds after its rules have run, not from the file as read.
        const Configuration shownOnPage = page.configurationCommands()->produce();
        const QSqlDatabase db = page.catalogue()->database();
        QStringList written;
        const CircuitModel circuit =
            buildCircuit(db, shownOnPage, circuitSymbolFolder(workingDirectory.path()),
                         report::circuitTitle(workingDirectory.path(), command.configuration));
        if (drawsCircuit) {
            // The circuit is written before the specification; the specification's files are later
            // put in front of it, so they come first in the summary.
            if (circuitFormat == CircuitFormat::Svg)
                writeCircuitSvg(circuit, command.circuit);
            else
                writeCircuitPdf(circuit, command.circuit);
            written << command.circuit;
            // A missing symbol does not stop the run: a general one is drawn and each code is
            // named on err.
            for (const QString &code : circuit.missingSymbols)
                err << program << configurationName << QStringLiteral(": нет символа схемы «") << code
                    << QStringLiteral("» (Images/circuit), нарисован общий") << Qt::endl;
        }
        SpecificationBuild build;
        ReportLinesModel priced;
        if (specification) {
            // The saved quote, when there is one, goes to the builder with the configuration.
            build = SpecificationBuilder(db).build(shownOnPage, savedQuote ? &*savedQuote : nullptr);
            ReportLines lines(db);
            priced.setLines(Pricing::applyDiscount(lines, discount));
            // The diagram is embedded only when the template asks for it.
            const QByteArray diagram = reportTemplate->circuit ? circuitSvg(circuit, layOutCircuit(circuit)) : QByteArray();
            written = writeOutput(format, *reportTemplate, report::toReportRows(priced.lines()), diagram, command.output)
                + written;
        } else {
            // Without a specification the lines are only collected, so entries left out are still
            // reported in a circuit-only run.
            SpecificationBuilder(db).collect(shownOnPage, build);
        }

        // These are reported after the files are written and do not change the exit status of 0.
        for (const QString &entry : skipped)
            err << program << configurationName << QStringLiteral(": нет в каталоге, пропущено: ") << oneLine(entry)
                << Qt::endl;
        for (const SpecificationBuild::LeftOut &entry : build.leftOut)
            err << program << configurationName << QStringLiteral(": не вошло в спецификацию: «") << entry.list
                << QStringLiteral("»: ") << oneLine(entry.reason) << Qt::endl;
        QStringList files;
        for (const QString &file : written)
            files << shown(file);
        // The summary line counts the discounted rows and prints their total.
        if (specification) {
            out << QStringLiteral("Записано: %1; строк: %2; итого, евро: %3")
                       .arg(files.join(QStringLiteral(", ")))
                       .arg(priced.rowCount())
                       .arg(priceText(priced.total()))
                << Qt::endl;
        } else {
            out << QStringLiteral("Записано: %1").arg(files.join(QStringLiteral(", "))) << Qt::endl;
        }
        return 0;
    } catch (const UserError &error) {
        err << program << oneLine(error.message()) << Qt::endl;
    } catch (const std::exception &error) {
        // The standard exception's text is decoded as local 8-bit.
        err << program << oneLine(QString::fromLocal8Bit(error.what())) << Qt::endl;
    }
    return 1;
}

} // namespace kvartson
