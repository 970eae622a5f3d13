#include "app/configurationcommands.h"

#include "app/recentfiles.h"
#include "catalogue/catalogue.h"
#include "catalogue/configurationrows.h"
#include "common/errorguard.h"
#include "config_files/configurationfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kvartson {

namespace {

// The one dialog set-up of both commands: the one filter, resizable, Qt's
// own dialog so that the overwrite question and the default suffix behave the
// same on every desktop. Saving opens on the current file, when there is one.
QString askFileName(QWidget *parent, bool forSaving, const QString &currentFile = {})
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QLatin1String(forSaving ? "SaveDialog1" : "OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(ConfigurationFile::dialogFilter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog adds the extension itself, so its overwrite question is
        // about the file that is written.
        dialog.setDefaultSuffix(ConfigurationFile::extension.mid(1));
        if (!currentFile.isEmpty()) {
            dialog.setDirectory(QFileInfo(currentFile).absolutePath());
            dialog.selectFile(QFileInfo(currentFile).fileName());
        }
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Older programs stored an empty quantity as 0: such rows are kept as they
// are, and named so that the user gives them a quantity.
QStringList rowsWithoutQuantity(const Configuration &configuration)
{
    QStringList rows;
    if (!configuration.valvesAndPlates)
        return rows;
    for (qsizetype i = 0; i < configuration.plates.size(); ++i) {
        if (configuration.plates.at(i).quantity < 1)
            rows << QStringLiteral("плита, строка %1: количество %2").arg(i + 1).arg(configuration.plates.at(i).quantity);
    }
    for (qsizetype i = 0; i < configuration.valves.size(); ++i) {
        if (configuration.valves.at(i).quantity < 1)
            rows << QStringLiteral("распределитель, строка %1: количество %2")
                        .arg(i + 1)
                        .arg(configuration.valves.at(i).quantity);
    }
    return rows;
}

// Saved hand-made lines without a quantity (only a hand edit makes them).
QStringList quoteLinesWithoutQuantity(const std::optional<Quote> &quote)
{
    QStringList lines;
    for (qsizetype i = 0; quote && i < quote->lines.size(); ++i) {
        if (quote->lines.at(i).quantity < 1)
            lines << QStringLiteral("строка %1 «%2»: количество %3")
                         .arg(i + 1)
                         .arg(quote->lines.at(i).description)
                         .arg(quote->lines.at(i).quantity);
    }
    return lines;
}

} // namespace

ConfigurationCommands::ConfigurationCommands(Catalogue *catalogue, QWidget *window)
    : QObject(window), m_catalogue(catalogue), m_window(window)
{
}

void ConfigurationCommands::addPart(const Produce &produce, const Apply &apply)
{
    m_parts.append({produce, apply});
}

void ConfigurationCommands::setQuoteKeeping(std::function<Quote()> current,
                                            std::function<void(const std::optional<Quote> &)> opened)
{
    m_currentQuote = std::move(current);
    m_openedQuote = std::move(opened);
}

Configuration ConfigurationCommands::produce() const
{
    Configuration configuration;
    for (const Part &part : m_parts)
        part.produce(configuration);
    producePlatesAndValves(configuration);
    return configuration;
}

QStringList ConfigurationCommands::apply(const Configuration &configuration)
{
    QStringList skipped;
    for (const Part &part : m_parts)
        part.apply(configuration, skipped);
    restorePlatesAndValves(configuration, skipped);
    // A list set twice (a master's rule, then its own key) names its key once.
    skipped.removeDuplicates();
    return skipped;
}

void ConfigurationCommands::producePlatesAndValves(Configuration &configuration) const
{
    // The lists are open only while their group is on; a closed list writes
    // no rows.
    const Dataset *plates = m_catalogue->dataset(QStringLiteral("userplate"));
    if (plates->isOpen()) {
        for (int row = 0; row < plates->count(); ++row)
            configuration.plates.append({plates->valueAt(row, QStringLiteral("id")).toInt(),
                                         plates->valueAt(row, QStringLiteral("kol")).toInt()});
    }
    const Dataset *valves = m_catalogue->dataset(QStringLiteral("uservalve"));
    if (valves->isOpen()) {
        for (int row = 0; row < valves->count(); ++row)
            configuration.valves.append({valves->valueAt(row, QStringLiteral("id")).toInt(),
                                         valves->valueAt(row, QStringLiteral("kol")).toInt(),
                                         valves->valueAt(row, QStringLiteral("volt")).toString()});
    }
}

void ConfigurationCommands::restorePlatesAndValves(const Configuration &configuration, QStringList &skipped)
{
    // The lists are emptied even when the group is off, and left open.
    const auto plates = configuration.valvesAndPlates ? configuration.plates : QList<Configuration::PlateRow>();
    const auto valves = configuration.valvesAndPlates ? configuration.valves : QList<Configuration::ValveRow>();
    const ConfigurationRows::Skipped missing =
        ConfigurationRows(m_catalogue->database()).replaceAll(plates, valves);
    for (int n : missing.plates)
        skipped << QStringLiteral("плита, строка %1: %2").arg(n).arg(plates.at(n - 1).id);
    for (int n : missing.valves)
        skipped << QStringLiteral("распределитель, строка %1: %2").arg(n).arg(valves.at(n - 1).id);

    for (const char *name : {"userplate", "uservalve"}) {
        Dataset *scratch = m_catalogue->dataset(QLatin1String(name));
        if (scratch->isOpen())
            scratch->requery();
        else
            scratch->open();
        scratch->first();
    }
}

void ConfigurationCommands::saveAs(const QString &chosenName)
{
    const QString written = ConfigurationFile::withExtension(chosenName);
    const Configuration configuration = produce();
    ConfigurationFile::write(written, configuration,
                             m_currentQuote ? std::optional<Quote>(m_currentQuote()) : std::nullopt);
    // As after walking them to write their rows.
    for (const char *name : {"userplate", "uservalve"}) {
        Dataset *scratch = m_catalogue->dataset(QLatin1String(name));
        if (scratch->isOpen())
            scratch->last();
    }
    settleOn(written);
}

void ConfigurationCommands::openFile(const QString &filePath)
{
    // Reading throws before anything on the page changes.
    std::optional<Quote> quote;
    const Configuration configuration = ConfigurationFile::read(filePath, &quote);
    applyAndReport(configuration, quote);
    settleOn(filePath);
}

void ConfigurationCommands::applyAndReport(const Configuration &configuration, const std::optional<Quote> &quote)
{
    const QStringList skipped = apply(configuration);
    if (m_openedQuote)
        m_openedQuote(quote);
    QStringList paragraphs;
    if (!skipped.isEmpty())
        paragraphs << QStringLiteral("В каталоге нет этих записей файла, они пропущены:\n%1")
                          .arg(skipped.join(QLatin1Char('\n')));
    const QStringList withoutQuantity = rowsWithoutQuantity(configuration);
    if (!withoutQuantity.isEmpty())
        paragraphs << QStringLiteral("В этих строках количество меньше 1; укажите его («Редактировать»), "
                                     "иначе строка не войдет в спецификацию:\n%1")
                          .arg(withoutQuantity.join(QLatin1Char('\n')));
    const QStringList quoteWithoutQuantity = quoteLinesWithoutQuantity(m_openedQuote ? quote : std::nullopt);
    if (!quoteWithoutQuantity.isEmpty())
        paragraphs << QStringLiteral("Эти сохраненные строки спецификации без количества в нее не войдут:\n%1")
                          .arg(quoteWithoutQuantity.join(QLatin1Char('\n')));
    if (!paragraphs.isEmpty())
        QMessageBox::warning(m_window, QStringLiteral("Кварцон"), paragraphs.join(QStringLiteral("\n\n")));
}

bool ConfigurationCommands::save()
{
    bool saved = false;
    guarded(m_window, [this, &saved] {
        const QString chosen = askFileName(m_window, true, m_currentFile);
        if (chosen.isEmpty())
            return;
        const QString written = ConfigurationFile::withExtension(chosen);
        if (written != chosen && QFileInfo::exists(written)
            && QMessageBox::question(m_window, QStringLiteral("Кварцон"),
                                     QStringLiteral("Файл %1 уже существует.\nЗаменить его?")
                                         .arg(QDir::toNativeSeparators(written)))
                   != QMessageBox::Yes) {
            return;
        }
        saveAs(chosen);
        saved = true;
        RecentFiles::add(written);
        emit recentFilesChanged();
    });
    return saved;
}

void ConfigurationCommands::open()
{
    if (!settleUnsavedWork())
        return;
    guarded(m_window, [this] {
        const QString chosen = askFileName(m_window, false);
        if (chosen.isEmpty())
            return;
        openFile(chosen);
        RecentFiles::add(chosen);
        emit recentFilesChanged();
    });
}

void ConfigurationCommands::openRecent(const QString &filePath)
{
    if (!QFileInfo::exists(filePath)) {
        RecentFiles::remove(filePath);
        emit recentFilesChanged();
        QMessageBox::warning(m_window, QStringLiteral("Кварцон"),
                             QStringLiteral("Файл %1 не найден.").arg(QDir::toNativeSeparators(filePath)));
        return;
    }
    if (!settleUnsavedWork())
        return;
    guarded(m_window, [this, &filePath] {
        openFile(filePath);
        RecentFiles::add(filePath);
        emit recentFilesChanged();
    });
}

void ConfigurationCommands::newConfiguration()
{
    if (!settleUnsavedWork())
        return;
    guarded(m_window, [this] {
        // The page as at start has no quote of a file waiting for its build.
        applyAndReport(m_startState, std::nullopt);
        settleOn(QString());
    });
}

void ConfigurationCommands::settleOn(const QString &filePath)
{
    // The page's new unchanged state is taken before the new file is
    // announced: whoever reads the page's state on hearing of the file (the
    // title) must compare with the file just opened or saved, not with the
    // page before it, which would show a fresh file as changed.
    markUnchanged();
    const QString file = filePath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (file == m_currentFile)
        return;
    m_currentFile = file;
    emit currentFileChanged(m_currentFile);
}

bool ConfigurationCommands::isModified() const
{
    try {
        return produce() != m_unchanged;
    } catch (...) {
        // What the page holds cannot be told: better a question too many
        // than work lost.
        return true;
    }
}

void ConfigurationCommands::markUnchanged()
{
    try {
        m_unchanged = produce();
    } catch (...) {
        // The next check counts the page as changed (isModified).
    }
    m_checkPending = false;
    checkModified();
}

void ConfigurationCommands::rememberStartState()
{
    try {
        m_startState = produce();
    } catch (...) {
        // A catalogue that failed at start was reported then; "Новая" then
        // applies an empty configuration.
    }
    markUnchanged();
}

void ConfigurationCommands::noteChange()
{
    // A choice sets off a cascade of rules: the page is compared once they
    // have all run, not at every step.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_checkPending)
            return;
        m_checkPending = false;
        checkModified();
    });
}

void ConfigurationCommands::checkModified()
{
    const bool modified = isModified();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool ConfigurationCommands::settleUnsavedWork()
{
    if (!isModified())
        return true;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Кварцон"),
                         QStringLiteral("Сохранить изменения в конфигурации?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_window);
    question.setObjectName(QStringLiteral("saveChangesQuestion"));
    question.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    question.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    question.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    question.setDefaultButton(QMessageBox::Yes);
    switch (question.exec()) {
    case QMessageBox::Yes:
        // Cancelling the save dialog, or a failed save, keeps the work.
        return save();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

} // namespace kvartson
