#pragma once

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSqlQuery;

namespace kvartson {

class Dataset;

// A dataset's rows as a Qt model, for grids, lists and bound fields. It holds
// nothing of its own: every cell comes from its dataset, as the dataset reads
// it.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetModel(Dataset *dataset) : m_dataset(dataset) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The columns by name, in the order of the model's columns.
    QSqlRecord record() const;
    int columnIndex(const QString &column) const;

private:
    friend class Dataset;
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    Dataset *m_dataset;
};

struct SortColumn
{
    QString column;
    bool descending = false;
};

// A live, sorted and optionally filtered view of one catalogue table or view,
// with a current row. A dataset may follow a master dataset: it then shows only
// the rows whose first order column equals the master's column in the master's
// current row, and re-reads itself, moving to its first row, whenever the
// master's current row changes.
//
// Rows of a table (not of a view) can be appended, edited and deleted; every
// value goes into the database as a bound parameter.
//
// Catalogues reach a hundred thousand rows, so a dataset reads its first rows
// when it is selected and the rest a page at a time when they are looked at;
// a short dataset (most of them) is read whole at once, a snapshot until it is
// read again. Looking a row up by a value is a query that finds the first
// such row in the dataset's order; finding a text without letter case, and
// by its beginning, uses an index of the column's folded texts built once per
// selection. Nothing scans every row through the model.
class Dataset : public QObject
{
    Q_OBJECT

public:
    // The hidden column that identifies a row of a table for updates.
    static constexpr const char *RowIdColumn = "_rowid";

    Dataset(const QString &name, const QSqlDatabase &db, QObject *parent = nullptr);

    QString name() const { return objectName(); }

    QString table() const { return m_table; }
    void setTable(const QString &table); // only while closed
    QList<SortColumn> order() const { return m_order; }
    void setOrder(const QList<SortColumn> &order);
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter); // re-reads an open dataset
    void setMaster(Dataset *master, const QString &masterColumn);
    // The columns the program reads; opening fails when the table lacks one.
    void setDeclaredColumns(const QStringList &columns) { m_declared = columns; }
    QStringList declaredColumns() const { return m_declared; }
    Dataset *master() const { return m_master; }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Re-reads the rows and moves to the first; a pending edit is stored first.
    void requery();

    int count() const;
    bool isEmpty() const { return count() == 0; }
    int currentRow() const { return m_row; }
    void setCurrentRow(int row);
    void first();
    void next();
    void last();
    bool atEnd() const;
    // First row whose column equals the value (texts compared as the
    // catalogue's text collation does, without letter case, when
    // caseInsensitive), or -1. A caller that passes pending to a look-up
    // without letter case is answered as findRowStartingWith answers it: from
    // the index being built, with *pending set when the answer is not known
    // yet, instead of a search of every row by the database.
    int findRow(const QString &column, const QVariant &value, bool caseInsensitive = false,
                bool *pending = nullptr) const;
    // First row whose column begins with the text, letter case ignored, or -1.
    // While the column's index is being built (see prepareTextIndex), the
    // rows read so far answer; when the answer may lie beyond them, a caller
    // that passes pending gets -1 and *pending set, and asks again when
    // textIndexGrew is signalled; without pending the build is finished first.
    int findRowStartingWith(const QString &column, const QString &text, bool *pending = nullptr) const;
    // Starts building the index of the column's folded texts of a long
    // dataset in slices between the events (a list that takes the keyboard
    // focus asks for it), so that no typed key waits for the whole of it.
    // The same reading gathers the longest texts of widestColumns (the
    // columns a drop-down will show), so that its rows are read once.
    void prepareTextIndex(const QString &column, const QStringList &widestColumns = {}) const;
    // Completes the index begun so, for a step that needs every answer now.
    void finishTextIndex(const QString &column) const;
    // Texts of each column among which its widest is: every row's of a short
    // dataset, the longest few of a long one (kept per filter and master
    // value). A long dataset reads them in slices between the events, all the
    // columns asked for at once: until it is done the longest of its first
    // rows stand in, and widestTextsGrew tells when the rest are known.
    QList<QStringList> widestTextCandidates(const QStringList &columns) const;
    QStringList widestTextCandidates(const QString &column) const
    {
        return widestTextCandidates(QStringList{column}).constFirst();
    }

    QVariant value(const QString &column) const;
    QVariant valueAt(int row, const QString &column) const;
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    double real(const QString &column) const;
    bool boolean(const QString &column) const;
    int columnIndex(const QString &column) const;

    void append();
    void edit();
    void setValue(const QString &column, const QVariant &value);
    void post();
    void cancel();
    bool isEditing() const { return m_state != State::Browse; }
    void remove();
    void removeAll();

    DatasetModel *model() { return &m_model; }
    const DatasetModel *model() const { return &m_model; }

    // How many rows a dataset reads at once when selected; a dataset with no
    // more rows than this is read whole. Tests lower it to read every dataset
    // a page at a time.
    static int eagerRowLimit();
    static void setEagerRowLimit(int rows);
    // Steps of the text index's build, and of the reading of the longest
    // texts, per slice between events; 0 (the program's): as many as about
    // 4 ms allow. Tests take a few at a time to look at them half done.
    static void setTextIndexSliceSteps(int steps);

signals:
    void currentRowChanged();
    void openedOrClosed();
    // The index of a column's folded texts read or sorted a further slice.
    void textIndexGrew() const;
    // The longest texts that widestTextCandidates gave in part are all known.
    void widestTextsGrew() const;

private:
    friend class DatasetModel;
    enum class State { Browse, Edit, Insert };

    struct LongestTexts;

    // The folded texts of one column in the dataset's order, and the rows
    // sorted by those texts, for look-ups by text and by beginning. Built in
    // slices: the texts are read through a statement kept open between them
    // (on a server, read at once), then sorted by a merge sort that can stop
    // after any step.
    struct TextIndex
    {
        QStringList folded;
        QList<int> sorted;   // rows by (folded text, row)
        QList<int> minimum;  // segment tree over sorted: least row of a range
        std::shared_ptr<QSqlQuery> reading; // open until every text is read
        bool read = false;
        bool complete = false;
        // The merge sort's place: runs of width merged from sorted into
        // merged, the pair at low, and the cursors of the pair's merge.
        QList<int> merged;
        int width = 0;
        int low = 0;
        int left = -1, right = 0, out = 0;
        bool less(int a, int b) const;
        // One slice of the build, until the deadline (or of so many steps);
        // each row read also goes to the longest texts that ride along.
        // True when complete.
        bool grow(const QDeadlineTimer &deadline, int steps = -1, LongestTexts *alongside = nullptr);
        // Reads one more row; false, and the sort made ready, at the end.
        bool readRow(LongestTexts *alongside);
        int exact(const QString &text) const;
        int startingWith(const QString &text) const;
        // Among the texts read so far, in the dataset's order.
        int firstRead(const std::function<bool(const QString &)> &matches) const;
    };

    // The longest distinct texts of some columns, read in slices: each
    // column keeps the few longest seen so far, whatever their order.
    struct LongestTexts
    {
        QList<int> columns;          // the model's columns read
        QList<QStringList> texts;    // per column, at most a few
        QList<int> shortest;         // per column, the length a text must pass once full
        QString cacheKey;            // what the texts are of, less the column
        // Its own reading, or none while it rides on the reading of the text
        // index of indexColumn; values: where each column is in a row read.
        std::shared_ptr<QSqlQuery> reading;
        int indexColumn = -1;
        QList<int> values;
        void add(int column, const QString &text);
        void addRow(const QSqlQuery &query);
        // One slice, until the deadline; true when every row is read.
        bool grow(const QDeadlineTimer &deadline, int steps);
    };

    void select();
    void clearRows();
    QString widestCacheKey(const QString &column) const;
    void growLongestTexts(int generation) const;
    // Keeps the longest texts read whole for the drop-downs to come, and
    // tells the open one.
    void keepLongestTexts() const;
    // A server's connection answers one statement at a time: a reading left
    // open between the events would be cut off by the next statement (a
    // page of rows, a look-up) and begun again, a statement each time.
    // There the rows are read at once and only the work on them is spread.
    bool readsAtOnce() const;
    // FROM and WHERE of the dataset's rows, with a further condition if given.
    QString fromWhere(const QString &condition = {}) const;
    QString orderBy() const;
    QString rowKey() const;
    QString sqlColumn(const QString &column) const;
    QSqlQuery run(const QString &sql, const QList<QPair<QString, QVariant>> &values = {}) const;
    const QList<QVariant> *rowValues(int row) const;
    int rowCountRead() const;
    int rowOfKey(const QVariant &key) const;
    const TextIndex &textIndex(int column) const;
    TextIndex &startTextIndex(int column, const QList<int> &widest = {}) const;
    void growTextIndex(int column, int generation) const;
    // A slice of the index's build (see TextIndex::grow) with the longest
    // texts that ride on its reading, kept once it is read.
    bool growIndex(int column, TextIndex &index, const QDeadlineTimer &deadline, int steps) const;
    void reselectAt(const QVariant &rowId);
    void onMasterRowChanged();
    void requireOpen() const;
    void requireTable() const;
    QString quoted(const QString &identifier) const;
    // counted: with the number of rows as a further, last column.
    QString selectStatement(bool counted) const;
    QVariant masterValue() const;

    QSqlDatabase m_db;
    QString m_table;
    QList<SortColumn> m_order;
    QString m_filter;
    QStringList m_declared;
    QPointer<Dataset> m_master;
    QString m_masterColumn;
    bool m_open = false;
    bool m_isView = false;
    // What tells the table's rows apart in statements (see rowKeyColumn).
    QString m_tableRowKey = QStringLiteral("rowid");
    int m_row = -1;
    bool m_eof = false;
    State m_state = State::Browse;
    QHash<QString, QVariant> m_pending;

    // What the last selection read, and what has been read since.
    QVariant m_selectedMaster;
    bool m_selected = false;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    QList<QList<QVariant>> m_rows;       // the first rows (every row when complete)
    bool m_complete = true;
    mutable int m_count = -1;
    mutable QHash<int, QList<QList<QVariant>>> m_pages;
    mutable QHash<qint64, int> m_rowOfKey;
    mutable bool m_keysRead = false;
    mutable QHash<int, TextIndex> m_textIndexes;
    int m_selection = 0; // counts selections, so that a slice of an old one stops
    mutable QHash<QString, QStringList> m_widest;
    mutable std::unique_ptr<LongestTexts> m_longest; // being read
    DatasetModel m_model{this};
};

} // namespace kvartson
