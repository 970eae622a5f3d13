#pragma once

#include "app/cataloguechoice.h"
#include "catalogue/catalogue.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <exception>
#include <memory>

namespace Ui {
class Tf_main;
}

class QLabel;

namespace kvartson {

class AccessoriesGroup;
class ConfigurationCommands;
class CouplingGroup;
class DriveGroup;
class DrawingsGroup;
class SpecificationCommand;
class ValvesGroup;
class TankGroup;

// The main window f_main: owns the catalogue connection and its datasets, the
// program-wide values and the two pages.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr const char *CataloguePassword = "quartzline";

    explicit MainWindow(QWidget *parent = nullptr);
    // With Catalogue::Scratch::Private the window's lists and specification
    // lines stay in its own connection and the catalogue file is only read:
    // the command line runs the page this way, never shown.
    explicit MainWindow(Catalogue::Scratch scratch, QWidget *parent = nullptr);
    // On the catalogue the command line's --catalogue names (see
    // CatalogueChoice); empty for the working directory's own.
    MainWindow(Catalogue::Scratch scratch, const QString &catalogueOption, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString captionFor(const QString &fileVersion);
    // The window's title: the caption, the configuration's file name and a
    // "*" while the page holds unsaved work.
    static QString titleFor(const QString &caption, const QString &filePath, bool modified);
    static QString catalogueFilePath(const QString &workingDirectory);

    QString workingDirectory() const { return m_workingDirectory; }
    QString cataloguePassword() const { return m_password; }
    Catalogue *catalogue() const { return m_catalogue.get(); }
    DriveGroup *driveGroup() const { return m_driveGroup; }
    DrawingsGroup *drawingsGroup() const { return m_drawingsGroup; }
    ValvesGroup *valvesGroup() const { return m_valvesGroup; }
    TankGroup *tankGroup() const { return m_tankGroup; }
    AccessoriesGroup *accessoriesGroup() const { return m_accessoriesGroup; }
    ConfigurationCommands *configurationCommands() const { return m_configurationCommands; }
    Ui::Tf_main *ui() const { return m_ui.get(); }

    // "Спецификация" hands the configuration on the page to this command;
    // the gauge list follows the gauges the build leaves on offer.
    void setSpecificationCommand(SpecificationCommand *command);

    int nextLineNumber() const { return m_nextLineNumber; }
    void setNextLineNumber(int number) { m_nextLineNumber = number; }

    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);

    // What the first showing does to the page: the first type in each type
    // list. Once only; showing the window afterwards does nothing more.
    void putFirstTypes();

signals:
    // Showing the window puts the first type into each type list; groups built
    // later join here.
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    // Unsaved work is saved, dropped or kept open as the user answers.
    void closeEvent(QCloseEvent *event) override;

private:
    // Opens the catalogue and the lists a start shows and empties the working
    // lists, or gives the fault that stopped it.
    std::exception_ptr openCatalogue();
    void runCreationSteps(const std::exception_ptr &openingFault);
    void setUpLayout();
    void placeGroups();
    void layOutColumns();
    void connectConfigurationCommands();
    void watchPageChanges();
    void fillRecentFilesMenu();
    void updateTitle();
    void setUpSpecificationButton();
    void addBadge(QWidget *group, int number, bool topRight = false);
    void addPicture(QWidget *group, const QString &name);

    std::unique_ptr<Ui::Tf_main> m_ui;
    // Chosen before the catalogue is made, which takes its engine.
    CatalogueChoice m_catalogueChoice;
    std::unique_ptr<Catalogue> m_catalogue;
    // The first page's columns: left edge and given width.
    struct ColumnPlace
    {
        int x;
        int width;
    };
    static constexpr ColumnPlace LeftColumn{16, 329};
    static constexpr ColumnPlace MiddleColumn{360, 401};
    static constexpr ColumnPlace RightColumn{768, 345};
    static constexpr int PageMargin = 16;

    QWidget *m_leftColumn = nullptr;
    DriveGroup *m_driveGroup = nullptr;
    TankGroup *m_tankGroup = nullptr;
    CouplingGroup *m_couplingGroup = nullptr;
    DrawingsGroup *m_drawingsGroup = nullptr;
    ValvesGroup *m_valvesGroup = nullptr;
    AccessoriesGroup *m_accessoriesGroup = nullptr;
    ConfigurationCommands *m_configurationCommands = nullptr;
    QString m_workingDirectory;
    QString m_password;
    // The caption the title is built on: the design text until start-up
    // sets the version's.
    QString m_caption;
    int m_nextLineNumber = 0;
    std::array<QLabel *, 2> m_statusPanels{};
    bool m_shown = false;
    Catalogue::Scratch m_scratch = Catalogue::Scratch::InFile;
};

} // namespace kvartson
