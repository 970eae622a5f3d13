/*
 * A table view for the catalogue editor's model, with a delegate that paints the current cell, the
 * current row and the row still in editing, and a modeless find dialog. Rows are stored whole:
 * moving the cursor off the row in editing stores it, and a refused store puts the cursor back.
 * Down on the last row and Insert append rows, Ctrl+Delete deletes after a question, and Escape
 * drops the edit. Model calls run inside guarded, whose boolean result decides whether the cursor
 * moves. findNextCell serves both the grid and the find dialog, searching cells in visual column
 * order and wrapping past the end.
 */
#include "catalogue/cataloguegrid.h"

#include "catalogue/editortablemodel.h"
#include "common/errorguard.h"
#include "common/numberkeyfilter.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kvartson {

namespace {

// Mixes each channel linearly, and the alpha is opaque. With share 0.45, white and the tint (255,
// 193, 7) give a green of 1 × 0.55 + 0.757 × 0.45 ≈ 0.89.
QColor blend(const QColor &base, const QColor &tint, double share)
{
    return QColor::fromRgbF(float(base.redF() * (1 - share) + tint.redF() * share),
                            float(base.greenF() * (1 - share) + tint.greenF() * share),
                            float(base.blueF() * (1 - share) + tint.blueF() * share));
}

} // namespace

CatalogueGrid::CatalogueGrid(QWidget *parent)
    : DataGrid(parent)
{
    setItemDelegate(new CatalogueGridDelegate(this));
    // The current row and cell are painted by the delegate; a selection
    // would only compete with them.
    setSelectionMode(QAbstractItemView::NoSelection);
    // AnyKeyPressed lets typing over a cell start editing it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void CatalogueGrid::setEditorModel(EditorTableModel *model)
{
    m_model = model;
    setModel(model);
    // The connections must follow setModel, which replaces the selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CatalogueGrid::onCurrentRowChanged);
    // Selection is off and the delegate paints the current cell, so a change of the current cell
    // needs an explicit repaint.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, viewport(), qOverload<>(&QWidget::update));
}

void CatalogueGrid::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    viewport()->update();
    // m_returning stops the deferred move back from starting another store. An invalid previous
    // index is the first placement of the cursor.
    if (m_returning || !m_model || !m_model->isEditing() || !previous.isValid())
        return;
    // Only leaving the row in editing stores it; moving between its cells does not.
    if (previous.row() != m_model->editingRow() || current.row() == previous.row())
        return;
    const int row = previous.row();
    const int column = previous.column();
    // A successful store leaves the cursor on the new row.
    if (storePendingRow())
        return;
    // The cursor goes back once the view has finished moving it.
    QTimer::singleShot(0, this, [this, row, column] {
        if (!m_model || m_model->editingRow() != row)
            return;
        m_returning = true;
        setCurrentIndex(m_model->index(row, column));
        m_returning = false;
    });
}

bool CatalogueGrid::storePendingRow()
{
    if (!m_model || !m_model->isEditing())
        return true;
    // Returns false when store throws, so callers keep the cursor where it is.
    return guarded(this, [this] { m_model->store(); });
}

void CatalogueGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // Cell editors are direct children of the viewport; hidden children are skipped.
    const auto editors = viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (!editor->isVisible())
            continue;
        commitData(editor);
        // NoHint closes the editor without moving to another cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CatalogueGrid::cancelPendingRow()
{
    if (state() == QAbstractItemView::EditingState) {
        const auto editors = viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *editor : editors) {
            if (editor->isVisible())
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
    }
    if (m_model && m_model->isEditing()) {
        // A row refused as changed by someone else is read again.
        guarded(this, [this] { m_model->cancel(); });
    }
    viewport()->update();
}

void CatalogueGrid::appendRow()
{
    if (!m_model || m_model->table().isEmpty())
        return;
    commitOpenEditor();
    // An inserted row that is still blank is reused rather than adding another. qMax turns a
    // missing current column (-1) into 0.
    if (m_model->isInserting() && !m_model->hasPendingChanges()) {
        setCurrentIndex(m_model->index(m_model->editingRow(), qMax(currentIndex().column(), 0)));
        return;
    }
    // A row in editing must be stored first; a refusal stops the append.
    if (!storePendingRow())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    int row = -1;
    if (!guarded(this, [&] { row = m_model->appendRow(); }))
        return;
    setCurrentIndex(m_model->index(row, column));
    scrollTo(currentIndex());
}

void CatalogueGrid::deleteCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid())
        return;
    commitOpenEditor();
    // A row being inserted is dropped through cancel, without the question.
    if (m_model->isInserting() && m_model->editingRow() == current.row()) {
        m_model->cancel();
        return;
    }
    QMessageBox confirm(QMessageBox::Question, QStringLiteral("Кварцон"), QStringLiteral("Удалить запись?"),
                        QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so Enter alone never deletes.
    confirm.setDefaultButton(QMessageBox::No);
    if (confirm.exec() != QMessageBox::Yes)
        return;
    const int row = current.row();
    const int column = current.column();
    if (!guarded(this, [&] { m_model->removeRowNow(row); }))
        return;
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), column));
}

bool CatalogueGrid::findNext(const QString &text)
{
    return findNextCell(this, text);
}

bool findNextCell(QTableView *view, const QString &text)
{
    QAbstractItemModel *model = view->model();
    if (!model || text.isEmpty() || model->rowCount() == 0)
        return false;
    // Columns are taken in visual order with hidden ones left out, so the search follows what the
    // user sees after moving columns.
    QList<int> order;
    for (int visual = 0; visual < view->horizontalHeader()->count(); ++visual) {
        const int logical = view->horizontalHeader()->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            order << logical;
    }
    if (order.isEmpty())
        return false;
    const int width = int(order.size());
    const int total = model->rowCount() * width;
    const QModelIndex current = view->currentIndex();
    // The current cell's linear position, or -1 with no current cell, so the first step lands on
    // position 0. If the current column is hidden, indexOf gives -1 and the search begins at that
    // row's first column.
    const int start = current.isValid() ? current.row() * width + int(order.indexOf(current.column())) : -1;
    for (int step = 1; step <= total; ++step) {
        // The double modulo keeps the position non-negative. For 4 rows of 3 columns (total 12), a
        // start of 11 reaches 0 at step 1, and the current cell itself is checked last.
        const int position = ((start + step) % total + total) % total;
        const QModelIndex cell = model->index(position / width, order[position % width]);
        if (cell.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
            view->setCurrentIndex(cell);
            view->scrollTo(cell);
            return true;
        }
    }
    return false;
}

void CatalogueGrid::keyPressEvent(QKeyEvent *event)
{
    const bool editing = state() == QAbstractItemView::EditingState;
    // Dropping the keypad modifier makes keypad arrows and Enter count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_model && modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Down:
            // Down on the last row appends a row instead of moving the cursor.
            if (currentIndex().row() == m_model->rowCount() - 1) {
                appendRow();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Insert:
            appendRow();
            event->accept();
            return;
        case Qt::Key_Escape:
            // While a cell editor is open, Escape goes to the view; Escape drops the row's edit
            // only once no cell editor is open.
            if (!editing && m_model->isEditing()) {
                // A row refused as changed by someone else is read again.
                guarded(this, [this] { m_model->cancel(); });
                viewport()->update();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter opens the cell editor rather than moving the cursor.
            if (!editing && currentIndex().isValid() && (currentIndex().flags() & Qt::ItemIsEditable)) {
                edit(currentIndex());
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    } else if (m_model && modifiers == Qt::ControlModifier && event->key() == Qt::Key_Delete) {
        deleteCurrentRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CatalogueGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model || m_model->table().isEmpty())
        return;
    QMenu menu(this);
    QAction *add = menu.addAction(QStringLiteral("Добавить запись"));
    add->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction *remove = menu.addAction(QStringLiteral("Удалить запись"));
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Delete is offered only with a current cell.
    remove->setEnabled(currentIndex().isValid());
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == add)
        appendRow();
    else if (chosen == remove)
        deleteCurrentRow();
}

QWidget *CatalogueGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const auto *model = qobject_cast<const EditorTableModel *>(index.model());
    // The type column gets a list only when the model has type choices; otherwise the default
    // editor applies.
    if (model && index.column() == EditorTableModel::IdType && !model->typeChoices().isEmpty()) {
        auto *types = new QComboBox(parent);
        types->setObjectName(QStringLiteral("typeList"));
        // An empty entry for a row without a type.
        types->addItem(QString(), QVariant());
        for (const EditorTableModel::TypeChoice &choice : model->typeChoices())
            types->addItem(choice.name, choice.key);
        return types;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Numeric columns accept only whole or real numbers, as the column requires.
    if (auto *field = qobject_cast<QLineEdit *>(editor); field && model && model->isNumeric(index.column())) {
        NumberKeyFilter::install(field, model->isWholeNumber(index.column()) ? NumberKeyFilter::Accept::WholeNumber
                                                                             : NumberKeyFilter::Accept::RealNumber);
    }
    return editor;
}

void CatalogueGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *types = qobject_cast<QComboBox *>(editor)) {
        const QVariant key = index.data(Qt::EditRole);
        int found = 0;
        // Starts at 1 to skip the blank entry. An empty key stays on that entry, and the last
        // match wins.
        for (int item = 1; item < types->count(); ++item) {
            if (!key.toString().isEmpty() && types->itemData(item).toString() == key.toString())
                found = item;
        }
        // A key that names no type stays as it is, shown as its number.
        if (found == 0 && !key.toString().isEmpty()) {
            types->addItem(key.toString(), key);
            found = types->count() - 1;
        }
        types->setCurrentIndex(found);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CatalogueGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *types = qobject_cast<QComboBox *>(editor)) {
        // The chosen key is written as text: the type's key, or empty for the blank entry.
        model->setData(index, types->currentData().toString(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CatalogueGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option->widget);
    if (!view)
        return;
    // Colours follow the active or inactive palette, as the window's focus dictates.
    const QPalette::ColorGroup group = view->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor base = option->palette.color(group, QPalette::Base);
    const QModelIndex current = view->currentIndex();
    const bool isCurrentCell = current.isValid() && current.row() == index.row() && current.column() == index.column();
    const auto *model = qobject_cast<const EditorTableModel *>(index.model());
    // Every cell of the row in editing is tinted except the current cell, which falls through to
    // the current-cell look below.
    if (model && model->isEditing() && model->editingRow() == index.row() && !isCurrentCell) {
        // Not stored yet: the row says so until it is stored or its edit dropped.
        option->backgroundBrush = blend(base, pendingRowColour(), 0.45);
        return;
    }
    if (!current.isValid() || current.row() != index.row())
        return;
    // Selection mode is off, so the selected state is set here by hand for the current cell; the
    // rest of the current row gets a 22% highlight tint.
    if (isCurrentCell)
        option->state |= QStyle::State_Selected;
    else
        option->backgroundBrush = blend(base, option->palette.color(group, QPalette::Highlight), 0.22);
}

QColor pendingRowColour()
{
    return QColor(255, 193, 7);
}

GridFindDialog::GridFindDialog(QTableView *grid, QWidget *parent)
    : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto *label = new QLabel(QStringLiteral("Найти:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setMinimumWidth(220);
    label->setBuddy(m_text);
    auto *next = new QPushButton(QStringLiteral("Найти далее"), this);
    next->setObjectName(QStringLiteral("FindNext"));
    // The default button makes Enter in the text field run the search.
    next->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("FindClose"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(close, 1, 2);
    layout->setColumnStretch(1, 1);
    connect(next, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void GridFindDialog::findNext()
{
    // Empty text, or no grid, does nothing and shows no message.
    if (m_text->text().isEmpty() || !m_grid)
        return;
    // The message comes only after a full pass over every visible cell has found no match.
    if (!findNextCell(m_grid, m_text->text()))
        QMessageBox::information(this, QStringLiteral("Кварцон"),
                                 QStringLiteral("Текст «%1» не найден").arg(m_text->text()));
}

} // namespace kvartson
