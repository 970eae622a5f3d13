#include "catalogue/dataset.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/statement.h"
#include "catalogue/structurereading.h"
#include "catalogue/textcollation.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace kvartson {

namespace {

int g_eagerRows = 256;
// Rows past the first ones are read this many at a time.
constexpr int PageRows = 128;
int g_sliceSteps = 0;
// Texts of the index of a list read, at most, for a typed key before
// answering it: a list this short needs no wait for its answer, a longer one
// waits a millisecond or two at most, and is answered from the slices
// between the events.
constexpr int TypedKeyReadSteps = 512;
// The number of rows, read with the first ones and not kept as a column.
constexpr const char *RowCountColumn = "_rows";
// A long dataset's widest text is among its longest texts; this many of them
// are measured.
constexpr int WidestCandidates = 24;

// The structure read once for the datasets opened while a StructureReading
// of their connection lives, by connection name.
struct Structure
{
    bool viewsRead = false;
    QStringList views;
    bool rowidRead = false;
    QSet<QString> tablesWithRowid; // lower case
};
QHash<QString, Structure> g_structures;

QStringList viewsOf(const QSqlDatabase &db)
{
    Structure *structure = g_structures.contains(db.connectionName()) ? &g_structures[db.connectionName()] : nullptr;
    if (structure && structure->viewsRead)
        return structure->views;
    const QStringList views = db.tables(QSql::Views);
    if (db.lastError().type() != QSqlError::NoError)
        throw CatalogueError(db, db.lastError());
    if (structure) {
        structure->views = views;
        structure->viewsRead = true;
    }
    return views;
}

// Whether a server's table or view has the rowid column of the scratch
// tables (see rowKeyColumn).
bool hasRowidColumn(const QSqlDatabase &db, const QString &table)
{
    const auto found = g_structures.find(db.connectionName());
    if (found == g_structures.end())
        return db.record(table).contains(QStringLiteral("rowid"));
    if (!found->rowidRead) {
        QSqlQuery query = unpreparedQuery(db, QStringLiteral(
            "SELECT table_name FROM information_schema.columns "
            "WHERE column_name = 'rowid' AND table_schema = ANY (current_schemas(false))"));
        while (query.next())
            found->tablesWithRowid.insert(query.value(0).toString().toLower());
        found->rowidRead = true;
    }
    return found->tablesWithRowid.contains(table.toLower());
}

// As Dataset::run, for a statement whose rows are read at once: on a server a
// statement with values is prepared once per connection and kept (see
// keptStatement), one round trip at each later use instead of three. A
// reading kept open between events does not come here, since a kept
// statement's result is shared by every use of it. masterBound: the
// statement names :master, bound to master.
QSqlQuery runKept(const QSqlDatabase &db, const QString &sql, const QList<QPair<QString, QVariant>> &values,
                  bool masterBound, const QVariant &master)
{
    reopenIfLost(db);
    std::optional<QSqlQuery> kept;
    if (!values.isEmpty() || masterBound)
        kept = keptStatement(db, sql);
    if (!kept) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (values.isEmpty() && !masterBound) {
            if (!query.exec(sql))
                throw CatalogueError(db, query.lastError());
            return query;
        }
        kept = std::move(query);
        if (!kept->prepare(sql))
            throw CatalogueError(db, kept->lastError());
    }
    const auto bindAndRun = [&](QSqlQuery &query) {
        if (masterBound)
            query.bindValue(QStringLiteral(":master"), master);
        for (const auto &[name, value] : values)
            query.bindValue(name, value);
        return query.exec();
    };
    if (bindAndRun(*kept))
        return std::move(*kept);
    // A statement prepared before the schema moved is prepared once more.
    if (!forgetOutdatedStatement(db, *kept))
        throw CatalogueError(db, kept->lastError());
    kept = keptStatement(db, sql);
    if (!kept || !bindAndRun(*kept))
        throw CatalogueError(db, kept ? kept->lastError() : db.lastError());
    return std::move(*kept);
}

} // namespace

StructureReading::StructureReading(const QSqlDatabase &db)
    : m_connection(db.connectionName())
{
    g_structures.insert(m_connection, Structure());
}

StructureReading::~StructureReading()
{
    g_structures.remove(m_connection);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset->m_selected ? 0 : m_dataset->rowCountRead();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dataset->m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QList<QVariant> *values = m_dataset->rowValues(index.row());
    return values && index.column() < values->size() ? values->at(index.column()) : QVariant();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_dataset->m_columns.size())
        return m_dataset->m_columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QSqlRecord DatasetModel::record() const
{
    QSqlRecord record;
    for (const QString &column : std::as_const(m_dataset->m_columns))
        record.append(QSqlField(column));
    return record;
}

int DatasetModel::columnIndex(const QString &column) const
{
    return m_dataset->m_columnIndex.value(column, -1);
}

int Dataset::eagerRowLimit()
{
    return g_eagerRows;
}

void Dataset::setTextIndexSliceSteps(int steps)
{
    g_sliceSteps = qMax(0, steps);
}

void Dataset::setEagerRowLimit(int rows)
{
    g_eagerRows = qMax(0, rows);
}

Dataset::Dataset(const QString &name, const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_db(db), m_table(name)
{
    setObjectName(name);
}

void Dataset::setTable(const QString &table)
{
    if (m_open)
        throw CatalogueError(QStringLiteral("Cannot change the table of the open dataset %1").arg(name()));
    m_table = table;
}

void Dataset::setOrder(const QList<SortColumn> &order)
{
    m_order = order;
}

void Dataset::setFilter(const QString &filter)
{
    m_filter = filter;
    if (m_open) {
        select();
        first();
    }
}

void Dataset::setMaster(Dataset *master, const QString &masterColumn)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterColumn = masterColumn;
    if (m_master)
        connect(m_master, &Dataset::currentRowChanged, this, &Dataset::onMasterRowChanged);
}

QString Dataset::quoted(const QString &identifier) const
{
    return m_db.driver()->escapeIdentifier(identifier, QSqlDriver::TableName);
}

QVariant Dataset::masterValue() const
{
    if (!m_master || !m_master->isOpen() || m_master->currentRow() < 0)
        return QVariant();
    return m_master->value(m_masterColumn);
}

QString Dataset::rowKey() const
{
    // A table's rows are told apart by their row key, a view's by its id.
    return m_isView ? quoted(QStringLiteral("id")) : m_tableRowKey;
}

QString Dataset::sqlColumn(const QString &column) const
{
    return column == QLatin1String(RowIdColumn) ? m_tableRowKey : quoted(column);
}

QString Dataset::fromWhere(const QString &condition) const
{
    QString sql = QStringLiteral(" FROM ") + quoted(m_table);
    QStringList conditions;
    if (!condition.isEmpty())
        conditions << condition;
    if (!m_filter.isEmpty())
        conditions << QLatin1Char('(') + m_filter + QLatin1Char(')');
    if (m_master && !m_order.isEmpty())
        conditions << quoted(m_order.first().column) + QStringLiteral(" = :master");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

QString Dataset::orderBy() const
{
    if (m_order.isEmpty())
        // Table order: the order the rows were stored in.
        return m_isView ? QString() : QStringLiteral(" ORDER BY ") + m_tableRowKey;
    QStringList terms;
    for (const SortColumn &sort : m_order)
        terms << quoted(sort.column) + (sort.descending ? QStringLiteral(" DESC") : QString());
    // Rows that sort alike keep the table's own order.
    terms << rowKey();
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString Dataset::selectStatement(bool counted) const
{
    QString sql = QStringLiteral("SELECT *");
    if (!m_isView)
        sql += QStringLiteral(", ") + m_tableRowKey + QStringLiteral(" AS ") + QLatin1String(RowIdColumn);
    // The number of rows comes with the first ones, so that a long list asks
    // no second statement for it: evaluated once, it is the last column.
    if (counted)
        sql += QStringLiteral(", (SELECT count(*)") + fromWhere() + QStringLiteral(") AS ") + QLatin1String(RowCountColumn);
    return sql + fromWhere() + orderBy();
}

QSqlQuery Dataset::run(const QString &sql, const QList<QPair<QString, QVariant>> &values) const
{
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (values.isEmpty() && !(m_master && !m_order.isEmpty())) {
        // Nothing to bind: sent as it stands, one round trip to a server
        // where a prepared statement takes three (prepare, run, drop).
        if (!query.exec(sql))
            throw CatalogueError(m_db, query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        throw CatalogueError(m_db, query.lastError());
    if (m_master && !m_order.isEmpty())
        query.bindValue(QStringLiteral(":master"), m_selectedMaster);
    for (const auto &[name, value] : values)
        query.bindValue(name, value);
    if (!query.exec())
        throw CatalogueError(m_db, query.lastError());
    return query;
}

void Dataset::clearRows()
{
    m_selected = false;
    m_columns.clear();
    m_columnIndex.clear();
    m_rows.clear();
    m_complete = true;
    m_count = -1;
    m_pages.clear();
    m_rowOfKey.clear();
    m_keysRead = false;
    m_textIndexes.clear();
    m_longest.reset();
    ++m_selection;
}

void Dataset::select()
{
    // A statement that fails (a server connection lost) leaves the rows
    // shown as they were.
    const QVariant previousMaster = m_selectedMaster;
    m_selectedMaster = masterValue();
    QSqlQuery query;
    try {
        // Only the first rows cross the network, and one more that tells
        // whether there are others.
        query = runKept(m_db, selectStatement(true) + QStringLiteral(" LIMIT ") + QString::number(g_eagerRows + 1),
                        {}, m_master && !m_order.isEmpty(), m_selectedMaster);
    } catch (...) {
        m_selectedMaster = previousMaster;
        throw;
    }
    m_model.beginReset();
    clearRows();
    m_state = State::Browse;
    m_pending.clear();
    try {
        const QSqlRecord record = query.record();
        const int columns = record.count() - 1; // the row count last
        for (int column = 0; column < columns; ++column) {
            m_columns << record.fieldName(column);
            m_columnIndex.insert(record.fieldName(column), column);
        }
        // The first rows now; the rest, if there are more, when looked at.
        m_count = 0;
        while (query.next()) {
            if (m_rows.isEmpty())
                m_count = query.value(columns).toInt();
            if (m_rows.size() >= g_eagerRows) {
                m_complete = false;
                break;
            }
            QList<QVariant> values;
            values.reserve(columns);
            for (int column = 0; column < columns; ++column)
                values << query.value(column);
            m_rows << values;
        }
        m_selected = true;
        query.finish();
    } catch (...) {
        clearRows();
        m_model.endReset();
        throw;
    }
    m_model.endReset();
}

int Dataset::rowCountRead() const
{
    if (m_complete)
        return int(m_rows.size());
    if (m_count < 0) {
        QSqlQuery query = runKept(m_db, QStringLiteral("SELECT count(*)") + fromWhere(), {},
                                  m_master && !m_order.isEmpty(), m_selectedMaster);
        m_count = query.next() ? query.value(0).toInt() : 0;
    }
    return m_count;
}

const QList<QVariant> *Dataset::rowValues(int row) const
{
    if (row < 0 || !m_selected)
        return nullptr;
    if (row < m_rows.size())
        return &m_rows.at(row);
    if (m_complete)
        return nullptr;
    const int page = int(row - m_rows.size()) / PageRows;
    auto found = m_pages.constFind(page);
    if (found == m_pages.constEnd()) {
        QList<QList<QVariant>> rows;
        QSqlQuery query = runKept(m_db, selectStatement(false) + QStringLiteral(" LIMIT :limit OFFSET :offset"),
                                  {{QStringLiteral(":limit"), PageRows},
                                   {QStringLiteral(":offset"), int(m_rows.size()) + page * PageRows}},
                                  m_master && !m_order.isEmpty(), m_selectedMaster);
        const int columns = int(m_columns.size());
        while (query.next()) {
            QList<QVariant> values;
            values.reserve(columns);
            for (int column = 0; column < columns; ++column)
                values << query.value(column);
            rows << values;
        }
        found = m_pages.insert(page, rows);
    }
    const int index = int(row - m_rows.size()) - page * PageRows;
    return index < found->size() ? &found->at(index) : nullptr;
}

int Dataset::rowOfKey(const QVariant &key) const
{
    if (key.isNull())
        return -1;
    // Most look-ups end among the first rows, read already.
    const int keyColumn = columnIndex(m_isView ? QStringLiteral("id") : QLatin1String(RowIdColumn));
    if (keyColumn >= 0 && !m_keysRead) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).at(keyColumn).toLongLong() == key.toLongLong())
                return row;
        }
    }
    if (!m_keysRead) {
        QSqlQuery query = runKept(m_db, QStringLiteral("SELECT ") + rowKey() + fromWhere() + orderBy(), {},
                                  m_master && !m_order.isEmpty(), m_selectedMaster);
        // A key seen twice (a view whose id repeats) keeps its first row.
        for (int row = 0; query.next(); ++row) {
            const qint64 key = query.value(0).toLongLong();
            if (!m_rowOfKey.contains(key))
                m_rowOfKey.insert(key, row);
        }
        m_keysRead = true;
    }
    return m_rowOfKey.value(key.toLongLong(), -1);
}

bool Dataset::TextIndex::less(int a, int b) const
{
    const int order = folded.at(a).compare(folded.at(b));
    return order < 0 || (order == 0 && a < b);
}

bool Dataset::TextIndex::readRow(LongestTexts *alongside)
{
    if (!reading->next()) {
        if (reading->lastError().isValid())
            throw CatalogueError(reading->lastError());
        read = true;
        reading.reset();
        const int size = int(folded.size());
        sorted.resize(size);
        for (int row = 0; row < size; ++row)
            sorted[row] = row;
        merged.resize(size);
        width = 1;
        return false;
    }
    folded << reading->value(0).toString().toCaseFolded();
    if (alongside)
        alongside->addRow(*reading);
    return true;
}

bool Dataset::TextIndex::grow(const QDeadlineTimer &deadline, int steps, LongestTexts *alongside)
{
    // Checking the clock every so many steps keeps its cost out of the steps.
    const int stepsBetweenLooks = steps > 0 ? steps : 256;
    while (!read) {
        for (int step = 0; step < stepsBetweenLooks && readRow(alongside); ++step) {
        }
        if (steps > 0 || deadline.hasExpired())
            return false;
    }
    const int size = int(sorted.size());
    while (width < size) {
        for (int step = 0; step < stepsBetweenLooks && width < size; ++step) {
            if (left < 0) {
                // The next pair of runs: [low, low + width) and the one after.
                left = low;
                right = qMin(low + width, size);
                out = low;
            }
            const int leftEnd = qMin(low + width, size);
            const int rightEnd = qMin(low + 2 * width, size);
            const bool takeRight = left >= leftEnd || (right < rightEnd && less(sorted.at(right), sorted.at(left)));
            merged[out++] = takeRight ? sorted.at(right++) : sorted.at(left++);
            if (out == rightEnd) {
                left = -1;
                low = rightEnd;
                if (low >= size) {
                    sorted.swap(merged);
                    low = 0;
                    width *= 2;
                }
            }
        }
        if (steps > 0 || deadline.hasExpired())
            return false;
    }
    merged = QList<int>();
    minimum.resize(2 * size);
    for (int i = 0; i < size; ++i)
        minimum[size + i] = sorted.at(i);
    for (int i = size - 1; i > 0; --i)
        minimum[i] = qMin(minimum.at(2 * i), minimum.at(2 * i + 1));
    complete = true;
    return true;
}

int Dataset::TextIndex::firstRead(const std::function<bool(const QString &)> &matches) const
{
    for (int row = 0; row < folded.size(); ++row)
        if (matches(folded.at(row)))
            return row;
    return -1;
}

int Dataset::TextIndex::exact(const QString &text) const
{
    const QString wanted = text.toCaseFolded();
    const auto found = std::lower_bound(sorted.cbegin(), sorted.cend(), wanted,
                                        [this](int row, const QString &value) { return folded.at(row) < value; });
    return found != sorted.cend() && folded.at(*found) == wanted ? *found : -1;
}

int Dataset::TextIndex::startingWith(const QString &text) const
{
    const QString wanted = text.toCaseFolded();
    const auto first = std::lower_bound(sorted.cbegin(), sorted.cend(), wanted,
                                        [this](int row, const QString &value) { return folded.at(row) < value; });
    const auto last = std::partition_point(first, sorted.cend(),
                                           [&](int row) { return folded.at(row).startsWith(wanted); });
    // The least row of the range, from the segment tree over the sorted rows.
    const int size = int(sorted.size());
    int from = int(first - sorted.cbegin()) + size;
    int to = int(last - sorted.cbegin()) + size;
    int least = -1;
    while (from < to) {
        if (from & 1) {
            const int row = minimum.at(from++);
            least = least < 0 ? row : qMin(least, row);
        }
        if (to & 1) {
            const int row = minimum.at(--to);
            least = least < 0 ? row : qMin(least, row);
        }
        from /= 2;
        to /= 2;
    }
    return least;
}

bool Dataset::readsAtOnce() const
{
    return m_db.driverName() == QLatin1String("QPSQL");
}

Dataset::TextIndex &Dataset::startTextIndex(int column, const QList<int> &widest) const
{
    auto found = m_textIndexes.find(column);
    if (found != m_textIndexes.end())
        return *found;
    // The index's column first, then those of the longest texts it lacks.
    QStringList names{sqlColumn(m_columns.at(column))};
    QList<int> values;
    for (int col : widest) {
        values << (col == column ? 0 : int(names.size()));
        if (col != column)
            names << sqlColumn(m_columns.at(col));
    }
    TextIndex index;
    index.reading = std::make_shared<QSqlQuery>(
        run(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + fromWhere() + orderBy()));
    if (!widest.isEmpty()) {
        auto longest = std::make_unique<LongestTexts>();
        longest->cacheKey = widestCacheKey(QString());
        longest->columns = widest;
        longest->values = values;
        longest->texts.resize(widest.size());
        longest->shortest.fill(0, widest.size());
        longest->indexColumn = column;
        m_longest = std::move(longest);
    }
    TextIndex &started = *m_textIndexes.insert(column, std::move(index));
    if (readsAtOnce()) {
        try {
            while (started.readRow(m_longest && m_longest->indexColumn == column ? m_longest.get() : nullptr)) {
            }
        } catch (...) {
            m_textIndexes.remove(column);
            if (m_longest && m_longest->indexColumn == column)
                m_longest.reset();
            throw;
        }
        if (m_longest && m_longest->indexColumn == column)
            keepLongestTexts();
    }
    return started;
}

bool Dataset::growIndex(int column, TextIndex &index, const QDeadlineTimer &deadline, int steps) const
{
    LongestTexts *alongside = m_longest && m_longest->indexColumn == column ? m_longest.get() : nullptr;
    bool complete = false;
    try {
        complete = index.grow(deadline, steps, alongside);
    } catch (...) {
        // The texts could not be read on (a lost connection): the next
        // look-up starts again, and the next look at the drop-down.
        if (alongside)
            m_longest.reset();
        m_textIndexes.remove(column);
        throw;
    }
    if (alongside && index.read)
        keepLongestTexts();
    return complete;
}

const Dataset::TextIndex &Dataset::textIndex(int column) const
{
    TextIndex &index = startTextIndex(column);
    if (!index.complete)
        growIndex(column, index, QDeadlineTimer(QDeadlineTimer::Forever), -1);
    return index;
}

void Dataset::prepareTextIndex(const QString &column, const QStringList &widestColumns) const
{
    const int col = columnIndex(column);
    if (col < 0 || !m_open || !m_selected || m_complete || m_textIndexes.contains(col))
        return;
    // The longest texts not known yet nor being read come with the index.
    QList<int> widest;
    if (!m_longest) {
        for (const QString &name : widestColumns) {
            const int widestCol = columnIndex(name);
            if (widestCol >= 0 && !widest.contains(widestCol) && !m_widest.contains(widestCacheKey(name)))
                widest << widestCol;
        }
    }
    startTextIndex(col, widest);
    growTextIndex(col, m_selection);
}

void Dataset::finishTextIndex(const QString &column) const
{
    const int col = columnIndex(column);
    if (col >= 0 && m_textIndexes.contains(col))
        textIndex(col);
}

void Dataset::growTextIndex(int column, int generation) const
{
    // Each slice a few milliseconds, then the events that waited; a slice of
    // a selection gone since, or of an index finished meanwhile, stops.
    QTimer::singleShot(0, this, [this, column, generation] {
        if (generation != m_selection)
            return;
        auto found = m_textIndexes.find(column);
        if (found == m_textIndexes.end() || found->complete)
            return;
        try {
            if (!growIndex(column, *found, QDeadlineTimer(3), g_sliceSteps))
                growTextIndex(column, generation);
        } catch (...) {
            // Forgotten: the next look-up starts again.
        }
        emit textIndexGrew();
    });
}

void Dataset::open()
{
    if (m_open)
        return;
    requireTable();
    reopenIfLost(m_db);
    // A server names a view outside the default schema with its schema.
    m_isView = false;
    const QStringList views = viewsOf(m_db);
    for (const QString &view : views) {
        if (view.mid(view.lastIndexOf(QLatin1Char('.')) + 1).compare(m_table, Qt::CaseInsensitive) == 0)
            m_isView = true;
    }
    // A server session's working list is a view that writes through to its
    // table, with the table's row key: it is read and written as that table.
    const bool onServer = m_db.driverName() == QLatin1String("QPSQL");
    if (m_isView && onServer && hasRowidColumn(m_db, m_table))
        m_isView = false;
    if (!m_isView)
        m_tableRowKey = !onServer || hasRowidColumn(m_db, m_table) ? QStringLiteral("rowid") : QStringLiteral("id");
    select();
    for (const QString &column : std::as_const(m_declared)) {
        if (columnIndex(column) < 0) {
            m_model.beginReset();
            clearRows();
            m_model.endReset();
            throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(name(), column));
        }
    }
    m_open = true;
    emit openedOrClosed();
    first();
}

void Dataset::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_state = State::Browse;
    m_pending.clear();
    m_model.beginReset();
    clearRows();
    m_widest.clear();
    m_model.endReset();
    m_row = -1;
    m_eof = false;
    emit openedOrClosed();
}

void Dataset::requery()
{
    requireOpen();
    if (isEditing())
        post();
    select();
    first();
}

void Dataset::requireOpen() const
{
    if (!m_open)
        throw CatalogueError(QStringLiteral("Dataset %1: cannot perform this operation on a closed dataset").arg(name()));
}

void Dataset::requireTable() const
{
    if (m_table.isEmpty())
        throw CatalogueError(QStringLiteral("Dataset %1 has no table").arg(name()));
}

int Dataset::count() const
{
    return m_open ? rowCountRead() : 0;
}

void Dataset::setCurrentRow(int row)
{
    requireOpen();
    if (isEditing())
        post();
    const int target = (row >= 0 && row < count()) ? row : (count() > 0 ? 0 : -1);
    m_eof = count() == 0;
    if (target == m_row && row == target)
        return;
    m_row = target;
    emit currentRowChanged();
}

void Dataset::first()
{
    requireOpen();
    if (isEditing())
        post();
    m_row = count() > 0 ? 0 : -1;
    m_eof = count() == 0;
    emit currentRowChanged();
}

void Dataset::next()
{
    requireOpen();
    if (isEditing())
        post();
    if (m_row + 1 < count()) {
        ++m_row;
        emit currentRowChanged();
    } else {
        m_eof = true;
    }
}

void Dataset::last()
{
    requireOpen();
    if (isEditing())
        post();
    m_row = count() - 1;
    m_eof = count() == 0;
    emit currentRowChanged();
}

bool Dataset::atEnd() const
{
    return !m_open || count() == 0 || m_eof;
}

int Dataset::findRow(const QString &column, const QVariant &value, bool caseInsensitive, bool *pending) const
{
    if (pending)
        *pending = false;
    const int col = columnIndex(column);
    if (col < 0 || !m_open)
        return -1;
    const QString wanted = value.toString();
    const auto firstRead = [&] {
        for (int row = 0; row < m_rows.size(); ++row) {
            const QVariant &cell = m_rows.at(row).at(col);
            if (caseInsensitive) {
                if (TextCollation::equal(cell.toString(), wanted))
                    return row;
            } else if (!cell.isNull() && cell == value) {
                return row;
            } else if (!cell.isNull() && cell.toString() == wanted && !wanted.isEmpty()) {
                return row;
            }
        }
        return -1;
    };
    if (m_complete)
        return firstRead();
    if (caseInsensitive) {
        // Typing builds the index of folded texts; until then the database
        // compares, by the catalogue's collation, unless the caller would
        // rather wait for the index than for a search of every row.
        if (pending) {
            prepareTextIndex(column);
            // A short list is read whole here and answered at once; of a long
            // one a bounded part more, the rest between the events.
            // Only so many in all: a look-up asked again at every slice
            // (a typed text waiting for its row) reads nothing more.
            const auto started = m_textIndexes.find(col);
            const int steps = started == m_textIndexes.end() ? 0
                              : g_sliceSteps > 0       ? g_sliceSteps
                                                       : TypedKeyReadSteps - int(started->folded.size());
            if (started != m_textIndexes.end() && !started->read && steps > 0) {
                try {
                    growIndex(col, *started, QDeadlineTimer(QDeadlineTimer::Forever), steps);
                } catch (...) {
                    // The texts could not be read on (and are forgotten): the
                    // database answers, or tells what failed.
                }
            }
        }
        const auto built = m_textIndexes.constFind(col);
        if (built != m_textIndexes.constEnd() && built->complete)
            return built->exact(wanted);
        if (built != m_textIndexes.constEnd()) {
            const QString folded = wanted.toCaseFolded();
            const int row = built->firstRead([&folded](const QString &text) { return text == folded; });
            if (row >= 0 || built->read)
                return row;
            if (pending) {
                *pending = true;
                return -1;
            }
        }
    } else if (value.isNull()) {
        return -1;
    }
    // The first rows read are the first in the dataset's order, so a match
    // among them is the answer; a list set to the text of its current row
    // (most often the first) asks the server nothing.
    if (const int row = firstRead(); row >= 0)
        return row;
    // The first such row in the dataset's order, found through the database.
    const QString condition = sqlColumn(column) + QStringLiteral(" = :value")
                              + (caseInsensitive ? QStringLiteral(" COLLATE ") + QLatin1String(TextCollation::name)
                                                 : QString());
    QSqlQuery query = runKept(m_db,
                              QStringLiteral("SELECT ") + rowKey() + fromWhere(condition) + orderBy()
                                  + QStringLiteral(" LIMIT 1"),
                              {{QStringLiteral(":value"), caseInsensitive ? QVariant(wanted) : value}},
                              m_master && !m_order.isEmpty(), m_selectedMaster);
    return query.next() ? rowOfKey(query.value(0)) : -1;
}

int Dataset::findRowStartingWith(const QString &column, const QString &text, bool *pending) const
{
    if (pending)
        *pending = false;
    const int col = columnIndex(column);
    if (col < 0 || !m_open || text.isEmpty())
        return -1;
    if (m_complete) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).at(col).toString().startsWith(text, Qt::CaseInsensitive))
                return row;
        }
        return -1;
    }
    if (!pending)
        return textIndex(col).startingWith(text);
    prepareTextIndex(column);
    const auto started = m_textIndexes.constFind(col);
    if (started == m_textIndexes.constEnd())
        return textIndex(col).startingWith(text);
    const TextIndex &index = *started;
    if (index.complete)
        return index.startingWith(text);
    // The first row read so far that begins so is the first of all.
    const QString wanted = text.toCaseFolded();
    const int row = index.firstRead([&wanted](const QString &folded) { return folded.startsWith(wanted); });
    if (row < 0 && !index.read)
        *pending = true;
    return row;
}

void Dataset::LongestTexts::add(int column, const QString &text)
{
    QStringList &longest = texts[column];
    // Most texts of a long list are no longer than the shortest kept.
    if (text.size() <= shortest.at(column) || text.isEmpty())
        return;
    if (longest.size() < WidestCandidates) {
        if (!longest.contains(text))
            longest << text;
        return;
    }
    // Full: a longer text takes the place of the shortest.
    int least = 0;
    for (int i = 1; i < longest.size(); ++i) {
        if (longest.at(i).size() < longest.at(least).size())
            least = i;
    }
    if (text.size() > longest.at(least).size() && !longest.contains(text))
        longest[least] = text;
    int length = longest.constFirst().size();
    for (const QString &kept : std::as_const(longest))
        length = qMin(length, int(kept.size()));
    shortest[column] = length;
}

void Dataset::LongestTexts::addRow(const QSqlQuery &query)
{
    for (int i = 0; i < columns.size(); ++i)
        add(i, query.value(values.at(i)).toString());
}

bool Dataset::LongestTexts::grow(const QDeadlineTimer &deadline, int steps)
{
    const int stepsBetweenLooks = steps > 0 ? steps : 256;
    for (;;) {
        for (int step = 0; step < stepsBetweenLooks; ++step) {
            if (!reading->next()) {
                if (reading->lastError().isValid())
                    throw CatalogueError(reading->lastError());
                reading.reset();
                return true;
            }
            addRow(*reading);
        }
        if (steps > 0 || deadline.hasExpired())
            return false;
    }
}

QString Dataset::widestCacheKey(const QString &column) const
{
    return column + QLatin1Char('|') + fromWhere() + QLatin1Char('|') + m_selectedMaster.toString();
}

QList<QStringList> Dataset::widestTextCandidates(const QStringList &columns) const
{
    QList<QStringList> candidates(columns.size());
    if (!m_selected)
        return candidates;
    if (m_complete) {
        for (int i = 0; i < columns.size(); ++i) {
            const int col = columnIndex(columns.at(i));
            for (const QList<QVariant> &row : m_rows) {
                if (col >= 0)
                    candidates[i] << row.at(col).toString();
            }
        }
        return candidates;
    }
    // Read at once, the longest texts of a long list would keep the first
    // look at its drop-down waiting for every row: they are read between the
    // events, and the first rows, the ones the drop-down opens on, stand in.
    QList<int> unknown;
    for (int i = 0; i < columns.size(); ++i) {
        const int col = columnIndex(columns.at(i));
        const auto cached = m_widest.constFind(widestCacheKey(columns.at(i)));
        if (col < 0)
            continue;
        if (cached != m_widest.constEnd())
            candidates[i] = *cached;
        else
            unknown << i;
    }
    if (unknown.isEmpty())
        return candidates;
    const QString cacheKey = widestCacheKey(QString());
    const auto readingHas = [&](int col) { return m_longest && m_longest->columns.contains(col); };
    bool reading = m_longest && m_longest->cacheKey == cacheKey;
    for (int i : std::as_const(unknown))
        reading = reading && readingHas(columnIndex(columns.at(i)));
    // The first rows, the ones the drop-down opens on, are among the texts
    // looked at so far.
    const auto withFirstRows = [this](LongestTexts &longest) {
        for (const QList<QVariant> &row : std::as_const(m_rows)) {
            for (int c = 0; c < longest.columns.size(); ++c)
                longest.add(c, row.at(longest.columns.at(c)).toString());
        }
    };
    if (reading && m_longest->indexColumn >= 0)
        withFirstRows(*m_longest);
    if (!reading) {
        auto longest = std::make_unique<LongestTexts>();
        longest->cacheKey = cacheKey;
        QStringList names;
        for (int i : std::as_const(unknown)) {
            longest->values << int(longest->columns.size());
            longest->columns << columnIndex(columns.at(i));
            names << sqlColumn(columns.at(i));
        }
        longest->texts.resize(longest->columns.size());
        longest->shortest.fill(0, longest->columns.size());
        withFirstRows(*longest);
        longest->reading = std::make_shared<QSqlQuery>(
            run(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + fromWhere()));
        m_longest = std::move(longest);
        if (readsAtOnce()) {
            try {
                m_longest->grow(QDeadlineTimer(QDeadlineTimer::Forever), -1);
            } catch (...) {
                m_longest.reset();
                throw;
            }
            // Kept, and the texts given whole at once.
            const LongestTexts whole = *m_longest;
            keepLongestTexts();
            for (int i : std::as_const(unknown))
                candidates[i] = whole.texts.at(whole.columns.indexOf(columnIndex(columns.at(i))));
            return candidates;
        }
        growLongestTexts(m_selection);
    }
    for (int i : std::as_const(unknown))
        candidates[i] = m_longest->texts.at(m_longest->columns.indexOf(columnIndex(columns.at(i))));
    return candidates;
}

void Dataset::growLongestTexts(int generation) const
{
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_selection || !m_longest)
            return;
        // Riding on a text index's reading, they grow with it.
        if (!m_longest->reading)
            return;
        try {
            if (!m_longest->grow(QDeadlineTimer(3), g_sliceSteps)) {
                growLongestTexts(generation);
                return;
            }
        } catch (...) {
            // The texts could not be read on (a lost connection): the first
            // rows' stay, and the next look starts again.
            m_longest.reset();
            return;
        }
        keepLongestTexts();
    });
}

void Dataset::keepLongestTexts() const
{
    for (int c = 0; c < m_longest->columns.size(); ++c)
        m_widest.insert(m_columns.at(m_longest->columns.at(c)) + m_longest->cacheKey, m_longest->texts.at(c));
    m_longest.reset();
    // Told after the step that read the last row, which may be a typed key's
    // look-up, not in the middle of it.
    QTimer::singleShot(0, this, [this, generation = m_selection] {
        if (generation == m_selection)
            emit widestTextsGrew();
    });
}

int Dataset::columnIndex(const QString &column) const
{
    return m_columnIndex.value(column, -1);
}

QVariant Dataset::valueAt(int row, const QString &column) const
{
    if (!m_open || row < 0 || row >= count())
        return QVariant();
    const int col = columnIndex(column);
    if (col < 0)
        throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(name(), column));
    const QList<QVariant> *values = rowValues(row);
    return values && col < values->size() ? values->at(col) : QVariant();
}

QVariant Dataset::value(const QString &column) const
{
    if (m_state != State::Browse && m_pending.contains(column))
        return m_pending.value(column);
    if (m_state == State::Insert) {
        if (m_open && columnIndex(column) < 0)
            throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(name(), column));
        return QVariant();
    }
    if (m_open && columnIndex(column) < 0)
        throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(name(), column));
    return valueAt(m_row, column);
}

QString Dataset::text(const QString &column) const
{
    return value(column).toString();
}

int Dataset::integer(const QString &column) const
{
    return value(column).toInt();
}

double Dataset::real(const QString &column) const
{
    return value(column).toDouble();
}

bool Dataset::boolean(const QString &column) const
{
    return value(column).toInt() != 0;
}

void Dataset::append()
{
    requireOpen();
    if (m_isView)
        throw CatalogueError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name()));
    if (isEditing())
        post();
    m_state = State::Insert;
    m_pending.clear();
}

void Dataset::edit()
{
    requireOpen();
    if (m_isView)
        throw CatalogueError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name()));
    if (m_state != State::Browse)
        return;
    if (m_row < 0)
        throw CatalogueError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name()));
    m_state = State::Edit;
    m_pending.clear();
}

void Dataset::setValue(const QString &column, const QVariant &value)
{
    if (m_state == State::Browse)
        throw CatalogueError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name()));
    if (columnIndex(column) < 0 || column == QLatin1String(RowIdColumn))
        throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(name(), column));
    m_pending.insert(column, value);
}

void Dataset::post()
{
    if (m_state == State::Browse)
        return;
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    const QStringList columns = m_pending.keys();
    QVariant rowId;
    if (m_state == State::Insert) {
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table));
        } else {
            QStringList names, marks;
            for (const QString &column : columns) {
                names << quoted(column);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        if (!query.prepare(returningRowKey(sql, m_tableRowKey)))
            throw CatalogueError(m_db, query.lastError());
        for (const QString &column : columns)
            query.addBindValue(m_pending.value(column));
        if (!query.exec())
            throw CatalogueError(m_db, query.lastError());
        if (query.next())
            rowId = query.value(0);
        query.finish();
    } else {
        rowId = valueAt(m_row, QLatin1String(RowIdColumn));
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString &column : columns)
                sets << quoted(column) + QStringLiteral(" = ?");
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                    .arg(quoted(m_table), sets.join(QStringLiteral(", ")), m_tableRowKey);
            if (!query.prepare(sql))
                throw CatalogueError(m_db, query.lastError());
            for (const QString &column : columns)
                query.addBindValue(m_pending.value(column));
            query.addBindValue(rowId);
            if (!query.exec())
                throw CatalogueError(m_db, query.lastError());
        }
    }
    m_state = State::Browse;
    m_pending.clear();
    reselectAt(rowId);
}

void Dataset::reselectAt(const QVariant &rowId)
{
    m_widest.clear();
    select();
    const int row = findRow(QLatin1String(RowIdColumn), rowId);
    m_row = row >= 0 ? row : (count() > 0 ? qMin(qMax(m_row, 0), count() - 1) : -1);
    m_eof = count() == 0;
    emit currentRowChanged();
}

void Dataset::cancel()
{
    m_state = State::Browse;
    m_pending.clear();
}

void Dataset::remove()
{
    requireOpen();
    if (m_isView)
        throw CatalogueError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name()));
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_row < 0)
        throw CatalogueError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name()));
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(m_table), m_tableRowKey)))
        throw CatalogueError(m_db, query.lastError());
    query.addBindValue(valueAt(m_row, QLatin1String(RowIdColumn)));
    if (!query.exec())
        throw CatalogueError(m_db, query.lastError());
    const int previous = m_row;
    m_widest.clear();
    select();
    m_row = count() > 0 ? qMin(previous, count() - 1) : -1;
    m_eof = count() == 0;
    emit currentRowChanged();
}

void Dataset::removeAll()
{
    requireOpen();
    cancel();
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(quoted(m_table))))
        throw CatalogueError(m_db, query.lastError());
    m_widest.clear();
    select();
    first();
}

void Dataset::onMasterRowChanged()
{
    if (!m_open)
        return;
    select();
    first();
}

} // namespace kvartson
