/*
 * Joins the main window's data menu to a catalogue table editor and runs that editor as a modal
 * dialog. joinMenu finds each menu action by object name, enables it and routes its trigger to
 * requestAccess. requestAccess checks the server's rights, then the typed password, before
 * editTable reopens the catalogue's "edit" dataset on the chosen table, loads the model and blocks
 * in exec. Closing goes through done: it settles a row still in editing, keeps the header layout
 * for the next table, empties the model and closes the dataset. The constructor builds the tool
 * bar whose actions drive the grid and the find dialog.
 */
#include "catalogue/catalogueeditor.h"

#include "catalogue/catalogue.h"
#include "catalogue/cataloguegrid.h"
#include "catalogue/editortablemodel.h"
#include "catalogue/passwordbox.h"
#include "catalogue/serverrights.h"
#include "common/errorguard.h"
#include "ui_catalogueeditor.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>

namespace kvartson {

// Pairs each action's object name with the table it edits; the list is built once and kept for the
// run.
const QList<CatalogueEditor::MenuEntry> &CatalogueEditor::menuEntries()
{
    static const QList<MenuEntry> entries{
        {"N3", "motor"},     {"N18", "starter"},   {"N4", "pump"},       {"N5", "block"},
        {"N20", "poppetall"}, {"N6", "tankall"},   {"N7", "bracket"},    {"N8", "flow"},
        {"N9", "plastic"},   {"N10", "filter"},    {"N11", "gorl"},      {"N12", "plug"},
        {"N13", "coupling"}, {"N14", "control"},   {"N15", "subplateall"}, {"N19", "valveall"},
        {"N23", "manometr"},
    };
    return entries;
}

void CatalogueEditor::joinMenu(QWidget *mainWindow, const std::function<CatalogueEditor *()> &editor)
{
    for (const MenuEntry &entry : menuEntries()) {
        // An action the main window does not have is skipped and left untouched.
        auto *action = mainWindow->findChild<QAction *>(QLatin1String(entry.action));
        if (!action)
            continue;
        const QString table = QLatin1String(entry.table);
        action->setEnabled(true);
        // The table is captured by value and the editor factory by copy, because the loop's entry
        // is gone when the action fires. editor() is called only at the trigger, and errors from
        // the access sequence, editTable's CatalogueError included, go through guarded with the
        // main window as parent.
        connect(action, &QAction::triggered, mainWindow, [mainWindow, editor, table] {
            guarded(mainWindow, [&] { editor()->requestAccess(table); });
        });
    }
}

CatalogueEditor::CatalogueEditor(QWidget *mainWindow, Catalogue *catalogue, const QString &password)
    : QDialog(mainWindow), m_ui(std::make_unique<Ui::Tf_edit>()), m_main(mainWindow), m_catalogue(catalogue),
      m_password(password), m_model(new EditorTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->DBGridEh1->setEditorModel(m_model);
    // No table is loaded yet and m_headerState is still empty, so the given widths apply.
    setUpColumns();

    m_find = new GridFindDialog(m_ui->DBGridEh1, this);
    // The tool bar above the grid: the search, and storing or dropping the
    // row in editing without leaving it.
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    m_ui->editLayout->insertWidget(0, toolBar);

    auto *find = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Найти"), this);
    find->setObjectName(QStringLiteral("N_find"));
    find->setShortcut(QKeySequence::Find);
    // With this context the shortcut acts only while focus is inside the editor. Adding the action
    // to the dialog as well as the tool bar makes the shortcut work from the grid.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    find->setToolTip(QStringLiteral("Найти (Ctrl+F)"));
    connect(find, &QAction::triggered, this, &CatalogueEditor::showFindDialog);
    addAction(find);
    toolBar->addAction(find);
    // This action has no tool bar button and works only through its shortcut.
    auto *next = new QAction(QStringLiteral("Найти далее"), this);
    next->setShortcut(QKeySequence::FindNext);
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QAction::triggered, this, &CatalogueEditor::findNext);
    addAction(next);
    toolBar->addSeparator();

    CatalogueGrid *grid = m_ui->DBGridEh1;
    auto *storeRow = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить строку"),
                                 this);
    storeRow->setObjectName(QStringLiteral("N_saveRow"));
    storeRow->setShortcut(QKeySequence::Save);
    storeRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    storeRow->setToolTip(QStringLiteral("Сохранить строку (Ctrl+S)"));
    // The open cell editor is committed first, so text still being typed belongs to the stored
    // row. The repaint then clears the pending-row tint.
    connect(storeRow, &QAction::triggered, grid, [grid] {
        grid->commitOpenEditor();
        grid->storePendingRow();
        grid->viewport()->update();
    });
    addAction(storeRow);
    toolBar->addAction(storeRow);
    // No shortcut is set here; Esc is handled in the grid's key handling.
    auto *cancelRow = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Отменить правку"), this);
    cancelRow->setObjectName(QStringLiteral("N_cancelRow"));
    cancelRow->setToolTip(QStringLiteral("Отменить правку (Esc)"));
    connect(cancelRow, &QAction::triggered, grid, &CatalogueGrid::cancelPendingRow);
    toolBar->addAction(cancelRow);
}

CatalogueEditor::~CatalogueEditor() = default;

CatalogueGrid *CatalogueEditor::grid() const
{
    return m_ui->DBGridEh1;
}

void CatalogueEditor::setUpColumns()
{
    QHeaderView *header = m_ui->DBGridEh1->horizontalHeader();
    header->setDefaultSectionSize(64);
    const auto &columns = EditorTableModel::columns();
    // The widths were chosen for a narrower font than most platforms have: a
    // title never gets clipped.
    const auto givenWidth = [&](int column) {
        // A column with no width and a 70-pixel title with a 4-pixel margin gets max(64, 70 + 8 +
        // 4) = 82.
        const int width = columns[column].width > 0 ? columns[column].width : header->defaultSectionSize();
        const int title = header->fontMetrics().horizontalAdvance(QString::fromUtf8(columns[column].title))
                          + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
        return qMax(width, title);
    };
    // The description takes the width the other columns leave, as in every
    // grid of the program; its given width stays its least, whatever width
    // it filled when the user's columns were kept.
    const auto fillDescription = qScopeGuard([this, &givenWidth] {
        m_ui->DBGridEh1->setFillColumn(EditorTableModel::Description, givenWidth(EditorTableModel::Description));
    });
    // A column the user moved or resized stays so for the rest of the run.
    if (!m_headerState.isEmpty() && header->restoreState(m_headerState))
        return;
    for (int column = 0; column < EditorTableModel::ColumnCount; ++column)
        header->resizeSection(column, givenWidth(column));
}

void CatalogueEditor::requestAccess(const QString &table)
{
    // A server decides who changes its catalogue: a login it does not let
    // is told so before any password is asked for.
    if (!ServerRights::mayEditCatalogue(m_catalogue->database())) {
        QMessageBox refused(QMessageBox::NoIcon, QStringLiteral("Кварцон"),
                            QStringLiteral("Нет прав на изменение каталога"), QMessageBox::Ok, m_main);
        refused.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        refused.exec();
        return;
    }
    const QString typed = askCataloguePassword(m_main);
    // An empty answer ends the sequence without any message.
    if (typed.isEmpty())
        return;
    // A plain comparison with the password given at construction.
    if (typed != m_password) {
        QMessageBox wrong(QMessageBox::NoIcon, QStringLiteral("Кварцон"), QStringLiteral("Неверный пароль"),
                          QMessageBox::Ok, m_main);
        wrong.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        wrong.exec();
        return;
    }
    editTable(table);
}

void CatalogueEditor::editTable(const QString &table)
{
    Catalogue *catalogue = m_catalogue;
    // The dataset is closed first, so it is reopened on the new table even if it was still open.
    Dataset *edit = catalogue->dataset(QStringLiteral("edit"));
    edit->close();
    edit->setTable(table);
    edit->open();
    // When loading fails, the dataset is closed again, so it is not left open with no editor on
    // screen.
    try {
        m_model->load(catalogue->database(), table);
    } catch (...) {
        edit->close();
        throw;
    }
    // Runs after the load, so the saved header state or the given widths apply to the new table.
    setUpColumns();
    CatalogueGrid *grid = m_ui->DBGridEh1;
    // Type names are wider than the keys the column was made for.
    QHeaderView *header = grid->horizontalHeader();
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
    // The column only grows: a 100-pixel name with 8 pixels of margins widens an 80-pixel column
    // to 108.
    for (const EditorTableModel::TypeChoice &choice : m_model->typeChoices()) {
        const int needed = grid->fontMetrics().horizontalAdvance(choice.name) + margins;
        if (needed > header->sectionSize(EditorTableModel::IdType))
            header->resizeSection(EditorTableModel::IdType, needed);
    }
    if (m_model->rowCount() > 0)
        grid->setCurrentIndex(m_model->index(0, 0));
    grid->scrollToTop();
    grid->setFocus();
    // Blocks until done closes the dialog; done also closes the dataset.
    exec();
}

bool CatalogueEditor::settlePendingRow()
{
    CatalogueGrid *grid = m_ui->DBGridEh1;
    // Committing first makes typed but uncommitted text count as a pending change.
    grid->commitOpenEditor();
    if (!m_model->isEditing() || !m_model->hasPendingChanges())
        return true;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Кварцон"), QStringLiteral("Сохранить изменения?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::Yes);
    // Cancel, or closing the question, lands in default and keeps the editor open.
    switch (question.exec()) {
    case QMessageBox::Yes:
        // A refused value is shown and keeps the window open.
        return grid->storePendingRow();
    case QMessageBox::No:
        // The edit is dropped even when reading the row again fails.
        guarded(this, [this] { m_model->cancel(); });
        return true;
    default:
        return false;
    }
}

void CatalogueEditor::done(int result)
{
    // Closing silently would lose a row in editing, even typed text still in
    // its cell: the user decides.
    if (!settlePendingRow())
        return;
    m_find->hide();
    // Saved before the model is cleared, so the next setUpColumns can restore it.
    m_headerState = m_ui->DBGridEh1->horizontalHeader()->saveState();
    m_model->clear();
    // m_catalogue is a QPointer and may have become null.
    if (m_catalogue)
        m_catalogue->dataset(QStringLiteral("edit"))->close();
    QDialog::done(result);
}

void CatalogueEditor::showFindDialog()
{
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    // Selecting all lets new typing replace the previous search text.
    m_find->textField()->selectAll();
    m_find->textField()->setFocus();
}

void CatalogueEditor::findNext()
{
    // Find next with no text opens the dialog to ask for it.
    if (m_find->textField()->text().isEmpty())
        showFindDialog();
    else
        m_find->findNext();
}

} // namespace kvartson
