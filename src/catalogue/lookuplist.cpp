#include "catalogue/lookuplist.h"

#include "catalogue/dataset.h"
#include "catalogue/stockcolourmodel.h"
#include "catalogue/textcollation.h"
#include "common/errorguard.h"

#include <QApplication>
#include <QCompleter>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace kvartson {

namespace {


// The text as it fits into the given number of word-wrapped lines, the last
// line cut with an ellipsis when the text is longer.
QString wrappedToLines(const QString &text, const QFont &font, int width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        const bool last = index == lines - 1 && line.textStart() + line.textLength() < text.size();
        shown << (last ? QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width)
                       : part.trimmed());
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}

// Given to a list's field before the combo box takes the field, so that the
// combo box does not make a completer over its model that the list would only
// take away again (fourteen at a start). One serves every list, as each lets
// go of it at once.
QCompleter *placeholderCompleter()
{
    static QPointer<QCompleter> completer;
    if (!completer)
        completer = new QCompleter(qApp);
    return completer;
}

} // namespace

LookupList::LookupList(QWidget *parent)
    : QComboBox(parent)
{
    // Always editable underneath so that the list's own text can be shown; a
    // pick-only list makes its edit field read-only. The field is given
    // directly, as setEditable(true) would give it, without the combo box's
    // own pop-up list that setEditable builds and this list never shows.
    auto *field = new QLineEdit(this);
    field->setPalette(palette());
    field->setCompleter(placeholderCompleter());
    setLineEdit(field);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LookupList::onTextEdited);

    // An opaque cover over the edit field that shows the text from its start,
    // word-wrapped in a list of two or more lines, and cut with an ellipsis
    // where it does not fit; the full text is in the tooltip. While it is
    // shown, the field's own text is underneath it, unseen, in its usual
    // colour; typing uncovers the field.
    m_shownText = new QLabel(lineEdit());
    m_shownText->setObjectName(QStringLiteral("shownText"));
    m_shownText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_shownText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shownText->setAutoFillBackground(true);
    m_shownText->setBackgroundRole(QPalette::Base);
    m_shownText->setForegroundRole(QPalette::Text);
    m_shownText->hide();
    m_measuredFont = font();
    updateBackground();
}

QTableView *LookupList::dropDown() const
{
    if (m_view)
        return m_view;
    auto *self = const_cast<LookupList *>(this);
    m_popup = new QFrame(self, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("dropDown"));
    m_popup->setFrameShape(QFrame::Box);
    m_popup->setLineWidth(1);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(m_popup);
    m_view->setObjectName(QStringLiteral("dropDownView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->installEventFilter(self);
    m_view->viewport()->installEventFilter(self);
    // The row under the mouse is highlighted, as in any drop-down.
    m_view->setMouseTracking(true);
    layout->addWidget(m_view);
    m_colourModel = new StockColourModel(self);

    m_colourModel->setOutOfStockColour(m_outOfStock);
    if (m_dataset)
        m_colourModel->setSourceModel(m_dataset->model());
    // The rows' height is set before there are rows: on a long list's view
    // it goes through every row.
    fitRowHeight();
    m_view->setModel(m_colourModel);
    connect(m_view, &QAbstractItemView::clicked, self, [self](const QModelIndex &index) {
        if (index.isValid())
            guarded(self, [&] { self->chooseRow(index.row()); });
    });
    self->applyColumns();
    return m_view;
}

LookupList::~LookupList() = default;

void LookupList::setDataset(Dataset *dataset, const QString &listColumn)
{
    m_dataset = dataset;
    m_listColumn = listColumn;
    if (m_colourModel)
        m_colourModel->setSourceModel(dataset ? dataset->model() : nullptr);
    connect(dataset->model(), &QAbstractItemModel::modelReset, this, &LookupList::applyColumns);
    connect(dataset->model(), &QAbstractItemModel::modelReset, this, &LookupList::forgetPendingSearch);
    // The rows read again: the typed text's row is looked for among them,
    // once the dataset has finished its reading.
    connect(dataset->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_pendingMatch)
            QTimer::singleShot(0, this, [this] { guarded(this, [this] { matchTypedText(false); }); });
    });
    connect(dataset, &Dataset::textIndexGrew, this, [this] { guarded(this, [this] { onTextIndexGrew(); }); });
    connect(dataset, &Dataset::widestTextsGrew, this, [this] { guarded(this, [this] { onWidestTextsGrew(); }); });
    if (m_columns.isEmpty())
        m_columns = {{listColumn}};
    applyColumns();
}

void LookupList::configure(Dataset *dataset, const Settings &settings)
{
    m_columns = settings.columns;
    setDataset(dataset, settings.listColumn);
    setKeyColumn(settings.keyColumn);
    setPickOnly(settings.pickOnly);
    if (settings.rows > 0)
        setDropDownRows(settings.rows);
    setDropDownWidth(settings.width);
    setAutoDrop(settings.autoDrop);
    setDropDownOnClick(settings.dropDownOnClick);
    setOutOfStockColour(settings.outOfStock);
}

void LookupList::setTextLines(int lines)
{
    m_textLines = qMax(1, lines);
    const int frame = height() - lineEdit()->height();
    setMinimumHeight(m_textLines * fontMetrics().lineSpacing() + qMax(frame, 6) + 2);
    updateShownText();
}

void LookupList::updateShownText()
{
    const bool typing = m_typing && !lineEdit()->isReadOnly();
    if (m_shownText->palette() != lineEdit()->palette())
        m_shownText->setPalette(lineEdit()->palette());
    m_shownText->setGeometry(lineEdit()->rect());
    // The text starts where the edit field's own text starts.
    const int indent = 2;
    m_shownText->setContentsMargins(indent, 0, indent, 0);
    const Wrapped wanted{m_text, m_shownText->font(), m_shownText->contentsRect().width(), m_textLines};
    if (wanted != m_wrappedFor) {
        m_shownText->setText(wrappedToLines(wanted.text, wanted.font, wanted.width, wanted.lines));
        m_wrappedFor = wanted;
    }
    // A one-line text that fits needs no cover: the field shows it as it is.
    m_shownText->setVisible(!typing && (m_textLines > 1 || m_shownText->text() != m_text));
}

void LookupList::setPickOnly(bool pickOnly)
{
    m_pickOnly = pickOnly;
    lineEdit()->setReadOnly(pickOnly);
}

void LookupList::setDropDownColumns(const QList<Column> &columns)
{
    m_columns = columns;
    applyColumns();
}

void LookupList::setOutOfStockColour(const QColor &colour)
{
    m_outOfStock = colour;
    if (m_colourModel)
        m_colourModel->setOutOfStockColour(colour);
}

void LookupList::applyColumns()
{
    if (!m_dataset || !m_view)
        return;
    const QAbstractItemModel *model = m_dataset->model();
    for (int column = 0; column < model->columnCount(); ++column)
        m_view->setColumnHidden(column, true);
    // The columns stand in the order the list gives, not the table's.
    QHeaderView *header = m_view->horizontalHeader();
    int visual = 0;
    for (const Column &column : std::as_const(m_columns)) {
        const int index = m_dataset->columnIndex(column.name);
        if (index < 0)
            continue;
        m_view->setColumnHidden(index, !column.visible);
        header->moveSection(header->visualIndex(index), visual++);
    }
}

void LookupList::setText(const QString &text)
{
    const int row = (m_dataset && m_dataset->isOpen() && !text.isEmpty())
                        ? m_dataset->findRow(m_listColumn, text, true)
                        : -1;
    if (row >= 0) {
        selectRow(row);
    } else if (m_pickOnly || text.isEmpty()) {
        applyChoice(QString(), QVariant());
    } else {
        applyChoice(text, QVariant());
    }
}

void LookupList::setKey(const QVariant &key)
{
    const int row = (m_dataset && m_dataset->isOpen() && !key.isNull()) ? m_dataset->findRow(m_keyColumn, key) : -1;
    if (row >= 0) {
        selectRow(row);
    } else {
        applyChoice(QString(), key);
    }
}

bool LookupList::showsCurrentRow() const
{
    if (m_text.isEmpty() || !m_dataset || !m_dataset->isOpen())
        return false;
    const int row = m_dataset->currentRow();
    if (row < 0 || row >= m_dataset->count())
        return false;
    return TextCollation::equal(m_dataset->valueAt(row, m_listColumn).toString(), m_text);
}

void LookupList::clearChoice()
{
    applyChoice(QString(), QVariant());
}

void LookupList::chooseRow(int row)
{
    hidePopup();
    if (!m_dataset || !m_dataset->isOpen() || row < 0 || row >= m_dataset->count())
        return;
    m_typing = false;
    selectRow(row);
    selectFromStart();
    updateShownText();
}

void LookupList::selectFromStart()
{
    const int length = lineEdit()->text().size();
    lineEdit()->setSelection(length, -length);
}

void LookupList::selectRow(int row)
{
    m_dataset->setCurrentRow(row);
    applyChoice(m_dataset->valueAt(row, m_listColumn).toString(), m_dataset->valueAt(row, m_keyColumn));
}

void LookupList::applyChoice(const QString &text, const QVariant &key)
{
    // Anything but the user's typing ends the typing: a pick, a step, a text
    // set by the program.
    if (lineEdit()->text() != text)
        m_typing = false;
    const bool textChanged = text != m_text;
    const bool keyChanged = !(key == m_key) || key.isNull() != m_key.isNull();
    m_text = text;
    m_key = key;
    // Text the user is typing is already in the field; a text set by the
    // program or a pick is shown from its start.
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(0);
    }
    setToolTip(text);
    updateShownText();
    // A rule run by the text change may set this list again; then that newer
    // choice has announced itself and the key change here is stale.
    const QString textAfter = m_text;
    const QVariant keyAfter = m_key;
    if (textChanged)
        emit listTextChanged(text);
    if (keyChanged && m_text == textAfter && m_key == keyAfter)
        emit listKeyChanged(key);
}

void LookupList::onTextEdited(const QString &text)
{
    if (m_pickOnly)
        return;
    m_typing = true;
    guarded(this, [&] { followTypedText(text); });
}

void LookupList::followTypedText(const QString &text)
{
    // A key does not wait for the database to compare every row: while the
    // text index is being read the row the text equals is given when known.
    m_pendingMatch.reset();
    int row = -1;
    bool pending = false;
    if (m_dataset && m_dataset->isOpen() && !text.isEmpty())
        row = m_dataset->findRow(m_listColumn, text, true, &pending);
    if (pending)
        m_pendingMatch = text;
    if (row >= 0) {
        m_dataset->setCurrentRow(row);
        applyChoice(text, m_dataset->valueAt(row, m_keyColumn));
    } else {
        applyChoice(text, QVariant());
    }
    if (m_autoDrop && !isDropDownVisible() && !text.isEmpty())
        openDropDown();
    m_pendingKeys.clear();
    m_pendingText.reset();
    if (highlightPrefix(text) == Highlight::Pending)
        m_pendingText = text;
}

LookupList::Highlight LookupList::highlightPrefix(const QString &text)
{
    if (!m_dataset || !m_dataset->isOpen() || text.isEmpty())
        return Highlight::Missing;
    // A drop-down never built has no highlight to move: opening it starts
    // from the list's own row.
    if (!m_view)
        return Highlight::Missing;
    bool pending = false;
    const int row = m_dataset->findRowStartingWith(m_listColumn, text, &pending);
    if (pending)
        return Highlight::Pending;
    if (row < 0)
        return Highlight::Missing;
    m_view->selectRow(row);
    m_view->scrollTo(m_colourModel->index(row, 0));
    return Highlight::Found;
}

void LookupList::searchTypedPrefix(const QString &typed)
{
    m_pendingText.reset();
    // Keys keep their order: one typed after a waiting one waits too.
    if (m_pendingKeys.isEmpty() && searchStep(typed) != Highlight::Pending)
        return;
    m_pendingKeys << typed;
}

LookupList::Highlight LookupList::searchStep(const QString &typed)
{
    // "24" goes on from "2" to the row that begins with "24"; a character that
    // continues no row starts a new search.
    const Highlight longer = highlightPrefix(m_typedPrefix + typed);
    if (longer == Highlight::Found)
        m_typedPrefix += typed;
    if (longer != Highlight::Missing)
        return longer;
    const Highlight alone = highlightPrefix(typed);
    if (alone == Highlight::Found)
        m_typedPrefix = typed;
    return alone;
}

void LookupList::matchTypedText(bool now)
{
    if (!m_pendingMatch)
        return;
    // A text changed since, by the user or by the program, or a row picked,
    // has its own answer.
    if (!m_dataset || !m_dataset->isOpen() || m_text != *m_pendingMatch || !m_key.isNull()
        || lineEdit()->text() != m_text) {
        m_pendingMatch.reset();
        return;
    }
    bool pending = false;
    int row = -1;
    if (now) {
        m_dataset->finishTextIndex(m_listColumn);
        row = m_dataset->findRow(m_listColumn, m_text, true);
    } else {
        row = m_dataset->findRow(m_listColumn, m_text, true, &pending);
    }
    if (pending)
        return;
    m_pendingMatch.reset();
    if (row >= 0) {
        m_dataset->setCurrentRow(row);
        applyChoice(m_text, m_dataset->valueAt(row, m_keyColumn));
    }
}

void LookupList::settlePendingMatch()
{
    // What the user typed is the choice once they leave the list: a command
    // they go on to must not see the list empty while its row is still being
    // looked for.
    if (m_pendingMatch)
        guarded(this, [this] { matchTypedText(true); });
}

void LookupList::onTextIndexGrew()
{
    matchTypedText(false);
    if (m_pendingText && highlightPrefix(*m_pendingText) != Highlight::Pending)
        m_pendingText.reset();
    while (!m_pendingKeys.isEmpty() && searchStep(m_pendingKeys.constFirst()) != Highlight::Pending)
        m_pendingKeys.removeFirst();
}

void LookupList::settlePendingSearch()
{
    matchTypedText(true);
    if (m_pendingKeys.isEmpty() && !m_pendingText)
        return;
    m_dataset->finishTextIndex(m_listColumn);
    onTextIndexGrew();
}

void LookupList::forgetPendingSearch()
{
    m_pendingKeys.clear();
    m_pendingText.reset();
}

bool LookupList::hasInputFocus() const
{
    return hasFocus() || isDropDownVisible();
}

bool LookupList::isDropDownVisible() const
{
    return m_popup && m_popup->isVisible();
}

void LookupList::showPopup()
{
    guarded(this, [this] { openDropDown(); });
}

void LookupList::openDropDown()
{
    if (!isEnabled() || !m_dataset)
        return;
    dropDown();
    applyColumns();
    m_typedPrefix.clear();
    forgetPendingSearch();
    const int rowHeight = fitRowHeight();
    const int rows = qBound(1, m_dataset->count(), m_dropDownRows);
    const int frame = 2 * m_popup->frameWidth();
    // The view's own minimum would leave an empty strip below a short list.
    m_view->setMinimumSize(20, rowHeight);
    sizeColumns();
    m_popup->resize(m_popup->width(), rows * rowHeight + frame);
    placeDropDown();

    m_view->clearSelection();
    const int current = rowOfKey();
    if (current >= 0) {
        m_view->selectRow(current);
        m_view->scrollTo(m_colourModel->index(current, 0));
    } else if (!m_text.isEmpty() && highlightPrefix(m_text) == Highlight::Pending) {
        m_pendingText = m_text;
    }
    m_popup->show();
    m_view->setFocus();
    updateShownText();
}

QStringList LookupList::shownColumns() const
{
    QStringList names;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.visible && m_dataset && m_dataset->columnIndex(column.name) >= 0)
            names << column.name;
    }
    return names;
}

void LookupList::prepareDropDown()
{
    // Built and styled, so that opening it only sizes and shows it.
    dropDown();
    m_popup->ensurePolished();
}

int LookupList::fitRowHeight() const
{
    const int rowHeight = m_view->fontMetrics().height() + 4;
    // Each of these goes through every row of a long list: only a changed
    // font asks for them again.
    QHeaderView *rowHeader = m_view->verticalHeader();
    if (rowHeader->defaultSectionSize() != rowHeight || rowHeader->minimumSectionSize() != rowHeight) {
        rowHeader->setDefaultSectionSize(rowHeight);
        rowHeader->setMinimumSectionSize(rowHeight);
    }
    return rowHeight;
}

int LookupList::rowOfKey() const
{
    if (m_key.isNull())
        return -1;
    // The row chosen last is the dataset's current row, unless a program
    // step has moved it since: that answer needs no look-up in a long list.
    const int current = m_dataset->currentRow();
    if (current >= 0 && m_dataset->valueAt(current, m_keyColumn) == m_key)
        return current;
    return m_dataset->findRow(m_keyColumn, m_key);
}

void LookupList::placeDropDown()
{
    // Below the list, or above it where the screen ends; moved left as far
    // as its width needs.
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (below.y() + m_popup->height() > available.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        below.setX(qBound(available.left(), below.x(), qMax(available.left(), available.right() + 1 - m_popup->width())));
    }
    m_popup->move(below);
}

void LookupList::onWidestTextsGrew()
{
    // The rest of a long list's longest texts arrived: the open drop-down
    // grows to show them whole, where a drop-down so wide is placed.
    if (!isDropDownVisible())
        return;
    sizeColumns();
    placeDropDown();
}

void LookupList::sizeColumns()
{
    // Every row is shown whole: each column is as wide as its widest text,
    // never narrower than a width the list gives; the drop-down is at least
    // its given width (or the list's) and at most the screen's. Extra room
    // goes to the last column; on a narrow screen the columns give up room in
    // proportion.
    const int count = m_dataset->count();
    const bool needsScrollBar = count > m_dropDownRows;
    const int scrollBar = needsScrollBar ? m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view) : 0;
    const int frame = 2 * m_popup->frameWidth();
    const int cellMargin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    const QFontMetrics metrics = m_view->fontMetrics();

    QList<Column> visible;
    QStringList names;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.visible && m_dataset->columnIndex(column.name) >= 0) {
            visible << column;
            names << column.name;
        }
    }
    // A long list names the few texts its widest row is among.
    const QList<QStringList> candidates = m_dataset->widestTextCandidates(names);
    QList<QPair<int, int>> shown; // model column, width
    int contents = 0;
    for (int i = 0; i < visible.size(); ++i) {
        int widest = 0;
        for (const QString &text : candidates.at(i))
            widest = qMax(widest, metrics.horizontalAdvance(text));
        const int width = qMax(visible.at(i).width, widest + cellMargin);
        shown.append({m_dataset->columnIndex(visible.at(i).name), width});
        contents += width;
    }
    const int given = qMax(m_dropDownWidth > 0 ? m_dropDownWidth : width(), 60);
    int popupWidth = qMax(given, contents + scrollBar + frame);
    if (const QScreen *screen = this->screen())
        popupWidth = qMin(popupWidth, screen->availableGeometry().width());
    const int inner = popupWidth - scrollBar - frame;
    const double scale = contents > inner && contents > 0 ? double(inner) / contents : 1.0;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const auto [index, wanted] = shown.at(i);
        const int width = i == shown.size() - 1 ? qMax(inner - used, 20) : int(wanted * scale);
        m_view->setColumnWidth(index, width);
        used += width;
    }
    m_popup->resize(popupWidth, m_popup->height());
}

void LookupList::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    settlePendingMatch();
    m_typedPrefix.clear();
    forgetPendingSearch();
    updateShownText();
}

bool LookupList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::Resize)
            updateShownText();
        if (event->type() == QEvent::MouseButtonPress && m_dropOnClick && isEnabled() && !isDropDownVisible()) {
            QComboBox::eventFilter(watched, event);
            showPopup();
            return false;
        }
    } else if (!m_view) {
        // Nothing else is watched before the drop-down is built.
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex under = m_view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (under.isValid() && !m_view->selectionModel()->isRowSelected(under.row(), QModelIndex()))
            m_view->selectRow(under.row());
    } else if ((watched == m_view || watched == m_view->viewport()) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key that acts on the highlight finds it where the typed text put
        // it, even if the search was still waiting for the index.
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            guarded(this, [this] { settlePendingSearch(); });
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Tab picks the highlighted row as Enter does, then moves on.
            const QModelIndexList selected = m_view->selectionModel()->selectedRows();
            if (!selected.isEmpty())
                guarded(this, [&] { chooseRow(selected.first().row()); });
            else
                hidePopup();
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hidePopup();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;
        default:
            if (m_pickOnly) {
                if (!key->text().isEmpty() && key->text().at(0).isPrint())
                    guarded(this, [&] { searchTypedPrefix(key->text()); });
                return true;
            }
            // Typing goes on in the edit field while the drop-down is open.
            QApplication::sendEvent(lineEdit(), event);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void LookupList::keyPressEvent(QKeyEvent *event)
{
    // Moving the cursor through the text uncovers the field, as typing does.
    static const QList<int> cursorKeys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
    if (!lineEdit()->isReadOnly() && cursorKeys.contains(event->key()) && !m_typing) {
        m_typing = true;
        updateShownText();
    }
    bool handled = false;
    guarded(this, [&] { handled = stepOrDropDown(event); });
    if (!handled)
        QComboBox::keyPressEvent(event);
}

bool LookupList::stepOrDropDown(const QKeyEvent *event)
{
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    // Up and Down step through the rows without opening the drop-down, as in
    // any combo box.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !(event->modifiers() & Qt::AltModifier)) {
        if (m_dataset->count() == 0)
            return true;
        const int current = rowOfKey();
        const int row = current < 0 ? 0
                        : event->key() == Qt::Key_Down ? qMin(current + 1, m_dataset->count() - 1)
                                                       : qMax(current - 1, 0);
        if (row != current)
            chooseRow(row);
        return true;
    }
    // Typing into a pick-only list drops it down at the first row that begins
    // with the typed character; typing into an editable one goes to its text.
    const QString typed = event->text();
    if (m_pickOnly && m_autoDrop && !typed.isEmpty() && typed.at(0).isPrint()) {
        openDropDown();
        searchTypedPrefix(typed);
        return true;
    }
    return false;
}

void LookupList::focusInEvent(QFocusEvent *event)
{
    // The combo box hands focus to its edit field directly, past any event
    // filter; a Tab into the list selects the whole text, which would leave
    // the field scrolled to the text's end.
    QComboBox::focusInEvent(event);
    if (!lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text())
        selectFromStart();
    updateShownText();
    // A list about to be typed into reads its texts for the search meanwhile,
    // and the longest texts of its drop-down with them; a long list's first
    // key would otherwise wait for the drop-down to be built as well.
    if (m_dataset) {
        guarded(this, [this] {
            m_dataset->prepareTextIndex(m_listColumn, shownColumns());
            if (m_dataset->isOpen() && m_dataset->count() > Dataset::eagerRowLimit())
                prepareDropDown();
        });
    }
}

void LookupList::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Leaving the list ends the typing unless the user only went on into its
    // drop-down.
    if (!isDropDownVisible()) {
        settlePendingMatch();
        m_typing = false;
        lineEdit()->setCursorPosition(0);
    }
    updateShownText();
}

void LookupList::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    updateShownText();
}

void LookupList::changeEvent(QEvent *event)
{
    // Every font change reaching a combo box makes it build the pop-up list
    // of its own that this list never shows. Most reach it with the same
    // font (a group's caption turning bold while its controls keep the
    // regular font), and then there is nothing for the combo box to measure
    // anew.
    if (event->type() == QEvent::FontChange) {
        if (font() == m_measuredFont) {
            QWidget::changeEvent(event);
            return;
        }
        m_measuredFont = font();
    }
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateBackground();
}

void LookupList::setListEnabled(bool enabled)
{
    setEnabled(enabled);
    lineEdit()->setReadOnly(m_pickOnly || !enabled);
    updateBackground();
}

void LookupList::updateBackground()
{
    QPalette palette = this->palette();
    const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    palette.setColor(QPalette::Base, isEnabled() ? window : buttonFace);
    setPalette(palette);
    lineEdit()->setPalette(palette);
    updateShownText();
}

} // namespace kvartson
