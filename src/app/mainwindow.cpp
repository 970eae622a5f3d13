#include "app/mainwindow.h"

#include "app/configurationcommands.h"
#include "app/recentfiles.h"

#include "common/errorguard.h"
#include "common/picturefile.h"
#include "common/svgicon.h"
#include "common/usererror.h"
#include "calculator/calculatorpage.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "catalogue/specificationsource.h"
#include "configurator/accessoriesgroup.h"
#include "configurator/componentpicture.h"
#include "common/configuration.h"
#include "configurator/couplinggroup.h"
#include "configurator/drawingsgroup.h"
#include "configurator/drivegroup.h"
#include "configurator/valvesgroup.h"
#include "configurator/tankgroup.h"
#include "specification/specificationbuilder.h"
#include "specification/specificationcommand.h"
#include "ui_mainwindow.h"
#include "version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <future>

static void initMainWindowResource()
{
    Q_INIT_RESOURCE(mainwindow);
}

namespace kvartson {

namespace {

// The first page's groups: the number in each one's corner and the picture
// beside its lists, one of those that come with the catalogue's data.
const struct
{
    const char *group;
    int number;
    const char *picture;
} GroupDecorations[] = {
    {"GroupBox1", 1, "motor"},
    {"GroupBox2", 2, "pump"},
    {"GroupBox3", 3, "plate"},
    {"GroupBox4", 4, "tank"},
    {"GroupBox6", 5, "sfilter"},
    {"GroupBox7", 6, "coupling"},
    {"GroupBox5", 8, nullptr},
};

// Every picture the first page shows from the start.
QStringList startPictureFiles()
{
    QStringList files = ValvesGroup::fixedPictureFiles();
    for (const auto &decoration : GroupDecorations) {
        if (decoration.picture)
            files.append(fixedPictureFile(QLatin1String(decoration.picture)));
    }
    return files;
}

// Runs an action whenever a widget changes its size: what sits in a group's
// corner, or below a group, follows the group as it grows with its texts.
class ResizeFollower : public QObject
{
public:
    ResizeFollower(QWidget *watched, std::function<void()> follow)
        : QObject(watched), m_follow(std::move(follow))
    {
        watched->installEventFilter(this);
        m_follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_follow();
        return false;
    }

private:
    std::function<void()> m_follow;
};

// Runs an action once, when a widget is first shown: a page's contents are
// made when the user first turns to it.
class FirstShowing : public QObject
{
public:
    FirstShowing(QWidget *watched, std::function<void()> action)
        : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_action) {
            watched->removeEventFilter(this);
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// Keeps a group box at least as high as its given height (the minimum its
// form sets) and as high as its contents need with the platform's font, as
// they change: the central plate's lines, a list of two lines.
class HeightKeeper : public QObject
{
public:
    explicit HeightKeeper(QWidget *group)
        : QObject(group), m_group(group), m_given(group->minimumHeight())
    {
        group->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int needed = m_group->minimumSizeHint().height();
        const int height = qMax(m_given, needed);
        if (m_group->minimumHeight() != height)
            m_group->setMinimumHeight(height);
    }

    QWidget *m_group;
    int m_given;
};

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(Catalogue::Scratch::InFile, parent)
{
}

MainWindow::MainWindow(Catalogue::Scratch scratch, QWidget *parent)
    : MainWindow(scratch, QString(), parent)
{
}

MainWindow::MainWindow(Catalogue::Scratch scratch, const QString &catalogueOption, QWidget *parent)
    : QMainWindow(parent),
      m_ui(std::make_unique<Ui::Tf_main>()),
      m_catalogueChoice(CatalogueChoice::of(QDir::currentPath(), catalogueOption)),
      m_catalogue(std::make_unique<Catalogue>(m_catalogueChoice.location.engine)),
      m_scratch(scratch)
{
    readPictureFilesAhead(startPictureFiles());
    // The catalogue and its lists open while the platform's fonts are read on
    // a thread of their own: building the window needs the fonts and not the
    // catalogue, opening the catalogue and reading its lists need neither,
    // and a start used to wait for each in turn. The window's controls take
    // the lists as they find them. A catalogue that fails to open is reported
    // where a start reports its faults, once the window is built.
    const auto fonts = std::async(std::launch::async, [] { QFontDatabase::families(); });
    const std::exception_ptr openingFault = openCatalogue();
    m_ui->setupUi(this);
    m_caption = windowTitle();
    setUpLayout();
    placeGroups();
    connectConfigurationCommands();
    watchPageChanges();
    setUpSpecificationButton();
    // The calculator's page is made when the user first turns to it, with
    // its stored values zero as at start: most sessions never open it.
    new FirstShowing(m_ui->TabSheet2, [this] {
        guarded(this, [this] {
            auto *calculator = new CalculatorPage(m_catalogue.get(), m_ui->TabSheet2);
            // Shown and laid out at once, as part of the page being shown.
            calculator->show();
            m_ui->TabSheet2->layout()->activate();
        });
    });
    guarded(this, [this, openingFault] { runCreationSteps(openingFault); });
}

MainWindow::~MainWindow()
{
    // The windows and lists show the catalogue's datasets: they go before it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

QString MainWindow::captionFor(const QString &fileVersion)
{
    return QStringLiteral("Кварцон  ") + fileVersion;
}

QString MainWindow::titleFor(const QString &caption, const QString &filePath, bool modified)
{
    QString title = caption;
    if (!filePath.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(filePath).fileName();
    if (modified)
        title += QLatin1Char('*');
    return title;
}

void MainWindow::updateTitle()
{
    setWindowTitle(titleFor(m_caption, m_configurationCommands->currentFile(), m_configurationCommands->isModified()));
}

QString MainWindow::catalogueFilePath(const QString &workingDirectory)
{
    return CatalogueChoice::defaultFilePath(workingDirectory);
}

std::exception_ptr MainWindow::openCatalogue()
{
    try {
        if (!m_catalogueChoice.fault.isEmpty())
            throw UserError(m_catalogueChoice.fault);
        m_catalogue->connectTo(m_catalogueChoice.location, m_scratch);
        m_catalogue->openStartDatasets();
        m_catalogue->emptyScratchTables();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void MainWindow::runCreationSteps(const std::exception_ptr &openingFault)
{
    m_workingDirectory = QDir::currentPath();
    m_password = QLatin1String(CataloguePassword);
    if (openingFault)
        std::rethrow_exception(openingFault);
    m_caption = captionFor(QStringLiteral(KVARTSON_FILE_VERSION));
    setWindowTitle(m_caption);
}

void MainWindow::connectConfigurationCommands()
{
    m_configurationCommands = new ConfigurationCommands(m_catalogue.get(), this);
    connect(m_ui->N21, &QAction::triggered, m_configurationCommands, &ConfigurationCommands::open);
    connect(m_ui->N22, &QAction::triggered, m_configurationCommands, [this] { m_configurationCommands->save(); });
    connect(m_ui->N_new, &QAction::triggered, m_configurationCommands, &ConfigurationCommands::newConfiguration);
    m_ui->N_new->setEnabled(true);
    m_ui->N21->setEnabled(true);
    m_ui->N22->setEnabled(true);
    connect(m_configurationCommands, &ConfigurationCommands::recentFilesChanged, this,
            &MainWindow::fillRecentFilesMenu);
    fillRecentFilesMenu();
    connect(m_configurationCommands, &ConfigurationCommands::currentFileChanged, this, &MainWindow::updateTitle);
    connect(m_configurationCommands, &ConfigurationCommands::modifiedChanged, this, &MainWindow::updateTitle);

    // Applied in this order, master before detail: the drive, the tank and
    // suction filter, the coupling, the accessories, the valves and plates.
    auto *commands = m_configurationCommands;
    const auto join = [commands](auto *group) {
        commands->addPart([group](Configuration &c) { group->writeTo(c); },
                          [group](const Configuration &c, QStringList &skipped) { group->applyFrom(c, skipped); });
    };
    join(m_driveGroup);
    join(m_tankGroup);
    join(m_couplingGroup);
    // The gauge list offers plain or level gauges, as the last build left
    // it; a saved gauge of the other kind would be lost to that and named as
    // missing from the catalogue. The list offers the saved gauge's kind
    // before the gauge is set.
    commands->addPart([](Configuration &) {}, [this](const Configuration &c, QStringList &) {
        if (c.gauge.key == 0)
            return;
        const auto saved =
            SpecificationSource(m_catalogue->database()).byKey(SpecificationSource::Component::Gauge, c.gauge.key);
        const QString kind = saved ? SpecificationBuilder::gaugeListFilterOfKind(saved->idType) : QString();
        Dataset *gauges = m_catalogue->dataset(QStringLiteral("manometr"));
        if (!kind.isEmpty() && gauges->filter() != kind)
            gauges->setFilter(kind);
    });
    join(m_accessoriesGroup);
    join(m_valvesGroup);
}

// Every list and box of the first page, and the plate and valve lists, tell
// the configuration commands that the page may have changed.
void MainWindow::watchPageChanges()
{
    ConfigurationCommands *commands = m_configurationCommands;
    const auto note = [commands] { commands->noteChange(); };
    for (LookupList *list : m_ui->TabSheet1->findChildren<LookupList *>()) {
        connect(list, &LookupList::listKeyChanged, commands, note);
        connect(list, &LookupList::listTextChanged, commands, note);
    }
    for (QCheckBox *box : m_ui->TabSheet1->findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, commands, note);
    for (const char *name : {"userplate", "uservalve"}) {
        Dataset *rows = m_catalogue->dataset(QLatin1String(name));
        connect(rows, &Dataset::openedOrClosed, commands, note);
        QAbstractItemModel *model = rows->model();
        connect(model, &QAbstractItemModel::modelReset, commands, note);
        connect(model, &QAbstractItemModel::rowsInserted, commands, note);
        connect(model, &QAbstractItemModel::rowsRemoved, commands, note);
        connect(model, &QAbstractItemModel::dataChanged, commands, note);
    }
}

void MainWindow::fillRecentFilesMenu()
{
    QMenu *menu = m_ui->N_recent;
    menu->clear();
    const QStringList files = RecentFiles::list();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        // The file's name, with its folder where two of the list share a name.
        QString shown = QFileInfo(file).fileName();
        for (int j = 0; j < files.size(); ++j) {
            if (j != i && QFileInfo(files.at(j)).fileName() == shown)
                shown = QDir::toNativeSeparators(file);
        }
        QAction *action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setObjectName(QStringLiteral("N_recent%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(file));
        action->setStatusTip(QDir::toNativeSeparators(file));
        connect(action, &QAction::triggered, m_configurationCommands,
                [commands = m_configurationCommands, file] { commands->openRecent(file); });
    }
    menu->menuAction()->setEnabled(!files.isEmpty());
}

void MainWindow::setUpSpecificationButton()
{
    initMainWindowResource();
    QToolButton *specificationButton = m_ui->SpeedButton4;
    specificationButton->setIcon(svgIcon(QStringLiteral(":/mainwindow/pictures/specification.svg")));
    // The given width is a minimum: the caption stays whole in any font.
    specificationButton->resize(qMax(specificationButton->width(), specificationButton->sizeHint().width()),
                                specificationButton->height());
    // Without the specification window there is nothing to show the lines in.
    specificationButton->setEnabled(false);
}

void MainWindow::setSpecificationCommand(SpecificationCommand *command)
{
    QToolButton *specificationButton = m_ui->SpeedButton4;
    connect(specificationButton, &QToolButton::clicked, command, [this, command] {
        Configuration configuration;
        if (guarded(this, [&] { configuration = m_configurationCommands->produce(); }))
            command->run(configuration);
    });
    connect(command, &SpecificationCommand::gaugesRefiltered, m_accessoriesGroup,
            &AccessoriesGroup::followRefilteredGauges);
    specificationButton->setEnabled(true);
}

void MainWindow::setUpLayout()
{
    // Scroll while the thumb is dragged; the vertical bar steps by 70 pixels.
    // Only the page scrolls: the menu and the status bar stay in view.
    m_ui->ScrollBox->verticalScrollBar()->setTracking(true);
    m_ui->ScrollBox->horizontalScrollBar()->setTracking(true);
    m_ui->ScrollBox->verticalScrollBar()->setSingleStep(70);

    for (int panel = 0; panel < 2; ++panel) {
        auto *label = new QLabel(m_ui->StatusBar1);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(panel));
        // The given widths are minimums: a panel grows to show its whole
        // text in the platform's font ("Давление: 147,3 бар" needs more than 100).
        label->setMinimumWidth(panel == 0 ? 150 : 100);
        label->setMargin(2);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        m_ui->StatusBar1->addWidget(label);
        m_statusPanels[panel] = label;
    }

    // Commands whose windows arrive later stay disabled until then.
    for (QAction *action : m_ui->MainMenu1->actions()) {
        if (QMenu *menu = action->menu()) {
            for (QAction *item : menu->actions())
                item->setEnabled(false);
        }
    }
}

// Each group of the first page is a widget of its own, placed here at its
// place on the page; the groups meet only through the signals joined here.
void MainWindow::placeGroups()
{
    QWidget *page = m_ui->TabSheet1;
    // The left column stacks its groups at their given places; a group that
    // grows with its texts (the central plate's three lines) moves the
    // groups below it down, and the page grows with the column.
    auto *leftColumn = new QWidget(page);
    leftColumn->setObjectName(QStringLiteral("leftColumn"));
    auto *stack = new QVBoxLayout(leftColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    stack->setSizeConstraint(QLayout::SetMinimumSize);
    leftColumn->setFixedWidth(LeftColumn.width);
    m_driveGroup = new DriveGroup(m_catalogue.get(), leftColumn);
    stack->addWidget(m_driveGroup);
    m_tankGroup = new TankGroup(m_catalogue.get(), leftColumn);
    stack->addWidget(m_tankGroup);
    stack->addSpacing(15 - stack->spacing());
    m_couplingGroup = new CouplingGroup(m_catalogue.get(), leftColumn);
    stack->addWidget(m_couplingGroup);
    leftColumn->setGeometry(QRect(QPoint(LeftColumn.x, 16), stack->sizeHint()));
    m_leftColumn = leftColumn;
    m_accessoriesGroup = new AccessoriesGroup(m_catalogue.get(), page);
    m_accessoriesGroup->move(RightColumn.x, 16);
    // The drawings read their tables below the working directory of the start.
    m_drawingsGroup = new DrawingsGroup(QDir::currentPath(), page);
    m_drawingsGroup->move(RightColumn.x, 352);
    m_valvesGroup = new ValvesGroup(m_catalogue.get(), page);
    m_valvesGroup->setGeometry(MiddleColumn.x, 16, MiddleColumn.width, 641);
    new ResizeFollower(page, [this] { layOutColumns(); });
    new ResizeFollower(leftColumn, [page, leftColumn] {
        page->setMinimumHeight(leftColumn->geometry().bottom() + 1 + 8);
    });
    addBadge(m_valvesGroup, 7, true);

    // The three type lists show their first rows in this order.
    connect(this, &MainWindow::firstShown, m_driveGroup, &DriveGroup::showFirstTypes);
    connect(this, &MainWindow::firstShown, m_tankGroup, &TankGroup::showFirstType);
    connect(m_driveGroup, &DriveGroup::motorListChanged, m_couplingGroup, &CouplingGroup::prefill);
    connect(m_driveGroup, &DriveGroup::motorTypeKeyChanged, m_couplingGroup, &CouplingGroup::clearChoice);
    connect(m_driveGroup, &DriveGroup::statusTextsChanged, this, [this](const QString &flow, const QString &pressure) {
        setStatusPanelText(0, flow);
        setStatusPanelText(1, pressure);
    });
    connect(m_driveGroup, &DriveGroup::unloadingChanged, m_accessoriesGroup, &AccessoriesGroup::followUnloading);
    connect(m_tankGroup, &TankGroup::tankTypeChanged, m_accessoriesGroup, &AccessoriesGroup::fitTankType);
    connect(m_tankGroup, &TankGroup::fillerCapsChanged, m_accessoriesGroup, &AccessoriesGroup::showFirstFillerCap);
    connect(m_tankGroup, &TankGroup::tankChanged, m_accessoriesGroup, &AccessoriesGroup::keepFillerCapRow);
    // The figures follow the motor and the tank, the drawing the tank type.
    auto refreshDimensions = [this] {
        guarded(this, [this] {
            m_drawingsGroup->refreshDimensions(m_driveGroup->motorDimension(), m_tankGroup->tankDimension());
        });
    };
    connect(m_driveGroup, &DriveGroup::motorChanged, m_drawingsGroup, refreshDimensions);
    connect(m_tankGroup, &TankGroup::tankChanged, m_drawingsGroup, refreshDimensions);
    connect(m_tankGroup, &TankGroup::tankTypeChosen, m_drawingsGroup, &DrawingsGroup::showDrawingForTankType);
    connect(m_accessoriesGroup, &AccessoriesGroup::feetToggled, m_drawingsGroup, &DrawingsGroup::applyFeetChoice);

    for (const auto &decoration : GroupDecorations) {
        auto *group = page->findChild<QGroupBox *>(QLatin1String(decoration.group));
        new HeightKeeper(group);
        addBadge(group, decoration.number);
        if (decoration.picture)
            addPicture(group, QLatin1String(decoration.picture));
    }
}

// The three columns of the first page at their given places and widths,
// which are minimums: the accessories first get the width their lists need
// to show their texts whole, and what the page has beyond that is shared by
// the three columns, half of it to the left one, whose lists hold the longest
// names (motors, pumps, tanks), so that a wider window shows them whole.
void MainWindow::layOutColumns()
{
    QWidget *page = m_ui->TabSheet1;
    const QSize accessories = m_accessoriesGroup->sizeHint().expandedTo(m_accessoriesGroup->minimumSizeHint());
    const int rightNeeded = qMax(RightColumn.width, accessories.width());
    const int givenRight = RightColumn.x + rightNeeded + PageMargin;
    const int extra = qMax(0, page->width() - givenRight);
    const int leftExtra = extra / 2;
    const int middleExtra = extra / 4;
    const int rightExtra = extra - leftExtra - middleExtra;

    m_leftColumn->setFixedWidth(LeftColumn.width + leftExtra);
    m_leftColumn->resize(m_leftColumn->width(), m_leftColumn->layout()->sizeHint().height());
    const int middleX = MiddleColumn.x + leftExtra;
    m_valvesGroup->setGeometry(middleX, 16, MiddleColumn.width + middleExtra, m_valvesGroup->height());
    const int rightX = RightColumn.x + leftExtra + middleExtra;
    m_accessoriesGroup->setGeometry(rightX, 16, rightNeeded + rightExtra, accessories.height());
    m_ui->SpeedButton4->move(rightX, m_ui->SpeedButton4->y());
    m_ui->SpeedButtonCircuit->move(rightX, m_ui->SpeedButtonCircuit->y());
    m_drawingsGroup->move(rightX, m_drawingsGroup->y());
    // Narrower than that, the page scrolls sideways instead of cutting.
    page->setMinimumWidth(givenRight);
}

void MainWindow::addBadge(QWidget *group, int number, bool topRight)
{
    auto *badge = new QLabel(QString::number(number), group);
    badge->setObjectName(group->objectName() + QStringLiteral("Badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setAutoFillBackground(true);
    QPalette palette = badge->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    badge->setPalette(palette);
    QFont font = badge->font();
    font.setBold(false);
    font.setPointSize(10);
    badge->setFont(font);
    new ResizeFollower(group, [badge, group, topRight] {
        badge->setGeometry(group->width() - 12 - 2, topRight ? 2 : group->height() - 16 - 2, 12, 16);
    });
}

void MainWindow::addPicture(QWidget *group, const QString &name)
{
    if (auto *picture = group->findChild<QLabel *>(group->objectName() + QStringLiteral("Picture")))
        showFixedPicture(picture, name);
}

QString MainWindow::statusPanelText(int panel) const
{
    return m_statusPanels.at(panel)->text();
}

void MainWindow::setStatusPanelText(int panel, const QString &text)
{
    m_statusPanels.at(panel)->setText(text);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    putFirstTypes();
}

void MainWindow::putFirstTypes()
{
    if (m_shown)
        return;
    m_shown = true;
    emit firstShown();
    // What the page shows now is what "Новая" gives back.
    m_configurationCommands->rememberStartState();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_configurationCommands->settleUnsavedWork())
        event->accept();
    else
        event->ignore();
}

} // namespace kvartson
