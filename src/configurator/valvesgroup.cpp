/*
 * Runs the group that holds the A01 plate field and the two scratch lists, subplates and valves,
 * each with a grid and add, change and delete buttons. The check box drives onSwitched, which
 * opens or empties the lists and enables or disables the buttons. Add and change open the plate or
 * valve dialog made by the factories given to setDialogs; delete removes the current row through
 * ScratchRows and re-reads the list. Each grid shows its dataset through ListGridModel and keeps
 * its selection and the dataset's current row in step both ways. Button and check-box slots run
 * under guarded with the window as their widget.
 */
#include "configurator/valvesgroup.h"

#include "catalogue/boundfield.h"
#include "catalogue/catalogue.h"
#include "catalogue/datagrid.h"
#include "common/captions.h"
#include "common/configuration.h"
#include "common/errorguard.h"
#include "common/svgicon.h"
#include "configurator/componentpicture.h"
#include "configurator/configurationkeys.h"
#include "configurator/platedialog.h"
#include "configurator/valvedialog.h"
#include "ui_valvesgroup.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>

// Q_INIT_RESOURCE has to be used outside any namespace, so it sits in this static function, which
// the constructor calls before the icons are loaded.
static void initValvesGroupResource()
{
    Q_INIT_RESOURCE(valvesgroup);
}

namespace kvartson {

namespace {

// This is the name of the datasets' row id column; removeRow passes the current row's value in it
// to say which row to delete.
const QString rowKey = QLatin1String(Dataset::RowIdColumn);

// A scratch list as its grid shows it: code, description and quantity under
// their Russian titles; the other columns are hidden by the grid.
class ListGridModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // These are the column names the grid shows, in display order. A name's index here also picks
    // its title and its entry in the widths given to configureGrid.
    static const QStringList &shownColumns()
    {
        static const QStringList columns{QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("kol")};
        return columns;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && sourceModel()) {
            static const QStringList titles{QStringLiteral("Код"), QStringLiteral("Описание"), QStringLiteral("К-во")};
            // Sections are matched by the source header text, which is the column name. For
            // example, a section headed kol is at index 2 and gets К-во; any other header passes
            // through unchanged.
            const int shown = shownColumns().indexOf(sourceModel()->headerData(section, orientation).toString());
            if (shown >= 0)
                return titles.at(shown);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

ValvesGroup::ValvesGroup(Catalogue *catalogue, QWidget *parent)
    : QGroupBox(parent),
      m_ui(std::make_unique<Ui::ValvesGroup>()),
      m_catalogue(catalogue),
      m_userPlates(catalogue->dataset(QStringLiteral("userplate"))),
      m_userValves(catalogue->dataset(QStringLiteral("uservalve"))),
      m_rows(catalogue->database())
{
    initValvesGroupResource();
    m_ui->setupUi(this);
    makeCaptionBold(this);

    m_a01Field = new BoundField(m_ui->DBEditEh1, catalogue->dataset(QStringLiteral("a1plate")),
                                QStringLiteral("description"), this);
    // The A01 plate's name shows from its beginning where the field is too
    // narrow for it, and whole in the field's tooltip.
    connect(m_ui->DBEditEh1, &QLineEdit::textChanged, this, [field = m_ui->DBEditEh1](const QString &text) {
        // Setting text leaves the cursor at the end, which would scroll a long name to its tail.
        field->setCursorPosition(0);
        field->setToolTip(text);
    });
    // The widths are for code, description and quantity, in the order of shownColumns.
    configureGrid(m_ui->DBGridEh1, m_userPlates, {51, 252, 31});
    configureGrid(m_ui->DBGridEh2, m_userValves, {93, 212, 31});

    const QIcon add = svgIcon(QStringLiteral(":/valvesgroup/icons/add.svg"));
    const QIcon edit = svgIcon(QStringLiteral(":/valvesgroup/icons/edit.svg"));
    const QIcon remove = svgIcon(QStringLiteral(":/valvesgroup/icons/delete.svg"));
    for (QToolButton *button : {m_ui->SpeedButton1, m_ui->SpeedButton5})
        button->setIcon(add);
    for (QToolButton *button : {m_ui->SpeedButton2, m_ui->SpeedButton6})
        button->setIcon(edit);
    for (QToolButton *button : {m_ui->SpeedButton3, m_ui->SpeedButton7})
        button->setIcon(remove);
    // The group starts looking switched off, with buttons disabled and grids greyed, until the
    // check box turns it on.
    setButtonsEnabled(false);
    setGridEnabledLook(m_ui->DBGridEh1, false);
    setGridEnabledLook(m_ui->DBGridEh2, false);
    showFixedPictures();

    // handler turns a member step into a slot that runs it under guarded. The delete buttons pass
    // an argument, so they get their own lambdas.
    const auto handler = [this](void (ValvesGroup::*step)()) {
        return [this, step] { guarded(window(), [this, step] { (this->*step)(); }); };
    };
    connect(m_ui->CheckBox10, &QCheckBox::toggled, this,
            [this](bool on) { guarded(window(), [this, on] { onSwitched(on); }); });
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, handler(&ValvesGroup::addPlate));
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, handler(&ValvesGroup::editPlate));
    connect(m_ui->SpeedButton3, &QToolButton::clicked, this,
            [this] { guarded(window(), [this] { removeRow(ScratchRows::List::Plates); }); });
    connect(m_ui->SpeedButton5, &QToolButton::clicked, this, handler(&ValvesGroup::addValve));
    connect(m_ui->SpeedButton6, &QToolButton::clicked, this, handler(&ValvesGroup::editValve));
    connect(m_ui->SpeedButton7, &QToolButton::clicked, this,
            [this] { guarded(window(), [this] { removeRow(ScratchRows::List::Valves); }); });
}

ValvesGroup::~ValvesGroup() = default;

void ValvesGroup::setDialogs(std::function<PlateDialog *()> plateDialog, std::function<ValveDialog *()> valveDialog)
{
    m_plateDialog = std::move(plateDialog);
    m_valveDialog = std::move(valveDialog);
}

DataGrid *ValvesGroup::plateGrid() const
{
    return m_ui->DBGridEh1;
}

DataGrid *ValvesGroup::valveGrid() const
{
    return m_ui->DBGridEh2;
}

void ValvesGroup::writeTo(Configuration &c) const
{
    c.valvesAndPlates = m_ui->CheckBox10->isChecked();
    const Dataset *a1plate = m_catalogue->dataset(QStringLiteral("a1plate"));
    // The id is 0 unless the field shows text and a1plate has a current row, so an empty field
    // never saves the id of a leftover row.
    c.firstPlate = !m_ui->DBEditEh1->text().isEmpty() && a1plate->isOpen() && a1plate->currentRow() >= 0
                       ? a1plate->integer(QStringLiteral("id"))
                       : 0;
}

void ValvesGroup::applyFrom(const Configuration &c, QStringList &)
{
    // Only the switch is applied here.
    ConfigurationKeys::setChecked(m_ui->CheckBox10, c.valvesAndPlates);
}

// The grid shows the list's dataset read-only and follows its current row; a
// click makes the clicked row current. Codes are shown whole (two valves may
// differ only at the end of theirs); the description takes what is left of
// the grid's width, the grid as a whole keeping its given width.
void ValvesGroup::configureGrid(DataGrid *grid, Dataset *rows, const QList<int> &widths)
{
    // The proxy is parented to the grid, so it is deleted with the grid.
    auto *model = new ListGridModel(grid);
    model->setSourceModel(rows->model());
    grid->setModel(model);
    QHeaderView *header = grid->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    grid->verticalHeader()->hide();
    // Row height follows the font: its height plus 4 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);

    // For the valve grid {93, 212, 31}: if its codes need 120 pixels, the code column becomes 120
    // and the description 212 - (120 - 93) = 185. The description never drops below 60.
    const auto layOut = [grid, rows, widths] {
        const QStringList &shown = ListGridModel::shownColumns();
        int code = -1;
        int description = -1;
        for (int column = 0; column < rows->model()->columnCount(); ++column) {
            const int position = shown.indexOf(rows->model()->headerData(column, Qt::Horizontal).toString());
            // Every source column not named in shownColumns is hidden, and each named one gets the
            // width at its position.
            grid->setColumnHidden(column, position < 0);
            if (position >= 0)
                grid->setColumnWidth(column, widths.at(position));
            if (position == 0)
                code = column;
            else if (position == 1)
                description = column;
        }
        // Without both a code and a description column, the fixed widths set above stay.
        if (code < 0 || description < 0)
            return;
        grid->resizeColumnToContents(code);
        const int codeWidth = qMax(widths.at(0), grid->columnWidth(code));
        grid->setColumnWidth(code, codeWidth);
        grid->setColumnWidth(description, qMax(60, widths.at(1) - (codeWidth - widths.at(0))));
        grid->setFillColumn(description);
    };
    const auto showCurrent = [grid, rows] {
        if (rows->isOpen() && rows->currentRow() >= 0)
            grid->selectRow(rows->currentRow());
        else
            grid->clearSelection();
    };
    // Layout is redone on reset, insertion and data change, since a new or edited code may be
    // wider than the current column.
    connect(model, &QAbstractItemModel::modelReset, grid, layOut);
    connect(model, &QAbstractItemModel::rowsInserted, grid, layOut);
    connect(model, &QAbstractItemModel::dataChanged, grid, layOut);
    connect(model, &QAbstractItemModel::modelReset, grid, showCurrent);
    connect(rows, &Dataset::currentRowChanged, grid, showCurrent);
    // This is the way back, from the grid to the dataset. The row check stops the loop when
    // showCurrent's own selectRow reports the row that is already current.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
            [this, rows](const QModelIndex &current) {
                if (current.isValid() && rows->isOpen() && current.row() != rows->currentRow())
                    guarded(window(), [&] { rows->setCurrentRow(current.row()); });
            });
    layOut();
}

void ValvesGroup::setGridEnabledLook(QTableView *grid, bool on)
{
    QPalette palette = grid->palette();
    const QPalette application = QApplication::palette();
    // Only the base colour changes: switched off, the grid takes the application's button colour,
    // but the widget itself is not disabled.
    palette.setColor(QPalette::Base, application.color(QPalette::Active, on ? QPalette::Base : QPalette::Button));
    grid->setPalette(palette);
}

void ValvesGroup::setButtonsEnabled(bool on)
{
    for (QToolButton *button : {m_ui->SpeedButton1, m_ui->SpeedButton2, m_ui->SpeedButton3, m_ui->SpeedButton5,
                                m_ui->SpeedButton6, m_ui->SpeedButton7})
        button->setEnabled(on);
}

// Switching on opens the lists (both empty after a switch-off) and the A01
// plate; switching off loses both lists.
void ValvesGroup::onSwitched(bool on)
{
    // The catalogue's valve and subplate lists are opened if they are closed, whichever way the
    // switch goes.
    for (const char *catalogueList : {"valve", "subplate"}) {
        Dataset *list = m_catalogue->dataset(QLatin1String(catalogueList));
        if (!list->isOpen())
            list->open();
    }
    if (on) {
        m_catalogue->dataset(QStringLiteral("a1plate"))->open();
        m_userPlates->open();
        m_userValves->open();
        setButtonsEnabled(true);
        setGridEnabledLook(m_ui->DBGridEh1, true);
        setGridEnabledLook(m_ui->DBGridEh2, true);
        return;
    }
    m_catalogue->dataset(QStringLiteral("a1plate"))->close();
    setButtonsEnabled(false);
    setGridEnabledLook(m_ui->DBGridEh1, false);
    setGridEnabledLook(m_ui->DBGridEh2, false);
    // Every row of both lists is deleted through ScratchRows before the datasets close, so
    // switching back on starts with empty lists.
    m_rows.removeAll(ScratchRows::List::Plates);
    m_userPlates->close();
    m_rows.removeAll(ScratchRows::List::Valves);
    m_userValves->close();
}

namespace {

template<typename Dialog>
void openDialog(const std::function<Dialog *()> &source, typename Dialog::Mode mode)
{
    // An unset factory, or a factory that returns null, makes the button do nothing.
    Dialog *dialog = source ? source() : nullptr;
    if (!dialog)
        return;
    dialog->setMode(mode);
    dialog->exec();
}

} // namespace

void ValvesGroup::addPlate()
{
    openDialog(m_plateDialog, PlateDialog::Mode::Add);
}

void ValvesGroup::editPlate()
{
    openDialog(m_plateDialog, PlateDialog::Mode::Edit);
}

void ValvesGroup::addValve()
{
    openDialog(m_valveDialog, ValveDialog::Mode::Add);
}

void ValvesGroup::editValve()
{
    openDialog(m_valveDialog, ValveDialog::Mode::Edit);
}

void ValvesGroup::removeRow(ScratchRows::List list)
{
    Dataset *rows = list == ScratchRows::List::Plates ? m_userPlates : m_userValves;
    // On a closed or empty list nothing is asked and nothing is deleted.
    if (!rows->isOpen() || rows->count() == 0)
        return;
    QMessageBox question(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("Удалить запись?"),
                         QMessageBox::Yes | QMessageBox::No, window());
    question.setObjectName(QStringLiteral("deleteQuestion"));
    if (question.exec() != QMessageBox::Yes)
        return;
    // The current row is deleted by its row id, and requery then shows the list without it.
    m_rows.remove(list, rows->value(rowKey));
    rows->requery();
}

QStringList ValvesGroup::fixedPictureFiles()
{
    // These are the same two names that showFixedPictures uses, in the order plate, valves.
    return {fixedPictureFile(QStringLiteral("plate")), fixedPictureFile(QStringLiteral("valves"))};
}

// Pictures that come with the catalogue's data.
void ValvesGroup::showFixedPictures()
{
    showFixedPicture(m_ui->Image8, QStringLiteral("plate"));
    showFixedPicture(m_ui->Image7, QStringLiteral("valves"));
}

} // namespace kvartson
