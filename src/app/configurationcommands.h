#pragma once

#include "common/configuration.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kvartson {

class Catalogue;

// "Файл" → "Сохранить" and "Открыть": the configuration on the first page
// written to a file and read back. The groups of the page join with a
// function that writes their part of the configuration and one that applies
// it, in the order the page's rules need (master before detail); the plate
// and valve rows are restored last, from the catalogue. Opening reads the
// whole file before it changes anything, so a file that is refused leaves
// the page as it was.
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

    Configuration produce() const;
    // Applies the configuration and returns what was skipped, one entry each.
    QStringList apply(const Configuration &configuration);

    // The menu commands: a file dialog, then saving or opening; failures and
    // skipped entries are shown to the user.
    void save();
    void open();

    // Saving and opening a chosen name without the dialogs.
    void saveAs(const QString &chosenName);
    void openFile(const QString &filePath);

private:
    void producePlatesAndValves(Configuration &configuration) const;
    void restorePlatesAndValves(const Configuration &configuration, QStringList &skipped);

    struct Part
    {
        Produce produce;
        Apply apply;
    };

    Catalogue *m_catalogue;
    QWidget *m_window;
    QList<Part> m_parts;
};

} // namespace kvartson
