#pragma once

#include "common/configuration.h"
#include "common/quote.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace kvartson {

class Catalogue;

// "Файл" → "Новая", "Открыть", "Сохранить" and the recent files: the
// configuration on the first page written to a file and read back. The groups of the page join with a
// function that writes their part of the configuration and one that applies
// it, in the order the page's rules need (master before detail); the plate
// and valve rows are restored last, from the catalogue. Opening reads the
// whole file before it changes anything, so a file that is refused leaves
// the page as it was.
//
// It also knows whether the page holds unsaved work: the page's configuration
// is compared with the one last opened, saved or started with, and every
// command that would drop the page asks first. The file the page was last
// opened from or saved to is kept here, the one place where the window's
// title and whatever else names the configuration read it.
class ConfigurationCommands : public QObject
{
    Q_OBJECT

public:
    using Produce = std::function<void(Configuration &)>;
    // Applies a part of the configuration; names what the catalogue lacks.
    using Apply = std::function<void(const Configuration &, QStringList &skipped)>;

    ConfigurationCommands(Catalogue *catalogue, QWidget *window);

    // Parts are applied in the order they were added.
    void addPart(const Produce &produce, const Apply &apply);

    // The specification's quote travels in the same file: `current` gives
    // the quote a save writes, `opened` takes the quote of an opened file
    // (nothing for a file without one). Without them a file is written and
    // read as a configuration alone.
    void setQuoteKeeping(std::function<Quote()> current, std::function<void(const std::optional<Quote> &)> opened);

    Configuration produce() const;
    // Applies the configuration and returns what was skipped, one entry each.
    QStringList apply(const Configuration &configuration);

    // The menu commands: a file dialog, then saving or opening; failures and
    // skipped entries are shown to the user. save() is true when the file was
    // written; its dialog opens on the current file.
    bool save();
    void open();
    // "Новая": the page as at start, after asking about unsaved work.
    void newConfiguration();
    // One of the recent files, after asking about unsaved work; a file that
    // is gone leaves the list.
    void openRecent(const QString &filePath);

    // Saving and opening a chosen name without the dialogs; both make the
    // file the current one and the page unchanged.
    void saveAs(const QString &chosenName);
    void openFile(const QString &filePath);

    // The file last opened or saved; empty for a new configuration.
    QString currentFile() const { return m_currentFile; }
    // Whether the page differs from the configuration last opened, saved or
    // started with. Computed anew on each call.
    bool isModified() const;
    // The page as it is now is the start state and the unchanged state.
    void rememberStartState();
    // Something on the page may have changed: modifiedChanged follows once
    // the change's rules have run.
    void noteChange();
    // Asks "Сохранить изменения в конфигурации?" when the page has unsaved
    // work. True when the caller may go on: nothing unsaved, saved, or "Нет".
    bool settleUnsavedWork();

signals:
    void currentFileChanged(const QString &filePath);
    void modifiedChanged(bool modified);
    void recentFilesChanged();

private:
    void producePlatesAndValves(Configuration &configuration) const;
    void restorePlatesAndValves(const Configuration &configuration, QStringList &skipped);
    // Applies the configuration and hands its file's quote (nothing for a
    // file without one, and for "Новая") to the one who keeps it, so that no
    // quote of an earlier file waits for the next build.
    void applyAndReport(const Configuration &configuration, const std::optional<Quote> &quote);
    // The page as it is now is unchanged, and the file (empty for none) the
    // current one.
    void settleOn(const QString &filePath);
    void markUnchanged();
    void checkModified();

    struct Part
    {
        Produce produce;
        Apply apply;
    };

    Catalogue *m_catalogue;
    QWidget *m_window;
    QList<Part> m_parts;
    QString m_currentFile;
    Configuration m_startState;
    Configuration m_unchanged;
    bool m_modified = false;
    bool m_checkPending = false;
    std::function<Quote()> m_currentQuote;
    std::function<void(const std::optional<Quote> &)> m_openedQuote;
};

} // namespace kvartson
