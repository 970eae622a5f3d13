/*
 * Enlarges a catalogue that holds demo rows by copying each component table's existing rows under
 * new codes, descriptions, prices and stock flags, all inside one transaction opened by
 * growCatalogue. Generator::run first tops up the motor, pump and tank type tables. It then reads
 * each table's group keys and hands them to grow, which reads the table's rows as a template,
 * splits the wanted row count over the groups with shares, and writes every copy through insert's
 * cached prepared statements. One fixed-seed Mersenne Twister is shared by all steps, so each run
 * produces the same rows.
 */
#include "catalogue_generator.h"

#include "catalogue/catalogueerror.h"

#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <random>

namespace {

using kvartson::CatalogueError;

// How many types or groups each kind of list offers in a large catalogue.
constexpr int MotorTypes = 24;
constexpr int PumpGroups = 24;
constexpr int TankTypes = 12;

class Generator
{
public:
    // The seed is fixed so that, given the same demo rows and row count, every run draws the same
    // shares, prices and stock flags.
    Generator(QSqlDatabase db, int rows) : m_db(db), m_rows(rows), m_random(20261212) {}

    void run()
    {
        // Types come first so that the key queries below already see the new motor types and pump
        // groups. Each keys() argument is evaluated only after the previous grow has finished, so
        // tankall's new rows exist when gorl reads its gid values.
        addTypes();
        // Table, group column, the column that holds the group's keys (or none
        // when the groups are the table's own id_type values).
        grow(QStringLiteral("motor"), QStringLiteral("id_type"), keys("SELECT id FROM motortype ORDER BY id"));
        grow(QStringLiteral("pump"), QStringLiteral("id_type"), keys("SELECT type FROM pumptype ORDER BY id"));
        grow(QStringLiteral("block"), QStringLiteral("id_type"), keys("SELECT type FROM pumptype ORDER BY id"));
        grow(QStringLiteral("tankall"), QStringLiteral("id_type"), keys("SELECT id FROM tanktype ORDER BY id"));
        grow(QStringLiteral("gorl"), QStringLiteral("id_type"), keys("SELECT DISTINCT gid FROM tankall ORDER BY gid"));
        grow(QStringLiteral("coupling"), QStringLiteral("id_type"), keys("SELECT DISTINCT tok FROM motortype ORDER BY tok"));
        grow(QStringLiteral("flow"), QStringLiteral("id_type"), keys("SELECT DISTINCT id_type FROM flow ORDER BY id_type"));
        grow(QStringLiteral("control"), QStringLiteral("id_type"), keys("SELECT DISTINCT id_type FROM control ORDER BY id_type"));
        grow(QStringLiteral("valveall"), QStringLiteral("id_type"), keys("SELECT id FROM v_brand ORDER BY id"));
        growSubplates();
    }

private:
    // Every statement goes through here or through insert, so any SQL failure becomes a
    // CatalogueError, which growCatalogue turns into a rollback.
    QSqlQuery exec(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            throw CatalogueError(m_db, query.lastError());
        return query;
    }

    QList<QVariant> keys(const char *sql)
    {
        QSqlQuery query = exec(QLatin1String(sql));
        QList<QVariant> result;
        while (query.next())
            result << query.value(0);
        return result;
    }

    // Returns 0 both when no row comes back and when the value is NULL, as max() gives on an empty
    // table, so the loops in addTypes then start at id 1.
    int scalar(const QString &sql)
    {
        QSqlQuery query = exec(sql);
        return query.next() ? query.value(0).toInt() : 0;
    }

    void insert(const QString &table, const QStringList &columns, const QList<QVariant> &values)
    {
        // One prepared statement is kept per table and column list. A default-constructed map
        // entry has an empty lastQuery, which marks a first use that must be prepared.
        QSqlQuery &query = m_inserts[table + QLatin1Char('|') + columns.join(QLatin1Char(','))];
        if (query.lastQuery().isEmpty()) {
            query = QSqlQuery(m_db);
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
                throw CatalogueError(m_db, query.lastError());
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
        if (!query.exec())
            throw CatalogueError(m_db, query.lastError());
    }

    // Motor types filed alternately under the two coupling groups, pump groups
    // with group keys after the demo's, tank types after the demo's.
    void addTypes()
    {
        // Only ids above the current maximum, up to MotorTypes, are added. Odd ids get tok 1 and
        // the 380 label, even ids tok 2 and the 24 label; for example, id 7 gets tok 1.
        for (int id = scalar(QStringLiteral("SELECT max(id) FROM motortype")) + 1; id <= MotorTypes; ++id)
            insert(QStringLiteral("motortype"), {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("tok")},
                   {id, QStringLiteral("%1 В №%2").arg(id % 2 ? 380 : 24).arg(id), id % 2 ? 1 : 2});
        // New pump groups take type keys 10 apart after the highest existing one: with max(type)
        // 50, the added ids get 60, 70 and so on.
        int type = scalar(QStringLiteral("SELECT max(type) FROM pumptype"));
        for (int id = scalar(QStringLiteral("SELECT max(id) FROM pumptype")) + 1; id <= PumpGroups; ++id)
            insert(QStringLiteral("pumptype"), {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("description")},
                   {id, type += 10, QStringLiteral("Группа %1").arg(id)});
        for (int id = scalar(QStringLiteral("SELECT max(id) FROM tanktype")) + 1; id <= TankTypes; ++id)
            insert(QStringLiteral("tanktype"), {QStringLiteral("id"), QStringLiteral("type")},
                   {id, QStringLiteral("Бак серии %1").arg(id)});
    }

    struct Template
    {
        QStringList columns;
        QList<QList<QVariant>> rows;
    };

    Template templates(const QString &table)
    {
        QSqlQuery query = exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
        Template result;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            result.columns << record.fieldName(i);
        while (query.next()) {
            QList<QVariant> row;
            for (int i = 0; i < record.count(); ++i)
                row << query.value(i);
            result.rows << row;
        }
        return result;
    }

    // How many new rows each group gets: the first group makes the table's
    // rows up to the wanted size, the others a few dozen each.
    QList<int> shares(int existing, qsizetype groups)
    {
        QList<int> result(groups, 0);
        std::uniform_int_distribution<int> few(10, 60);
        int others = 0;
        for (qsizetype i = 1; i < groups; ++i)
            others += result[i] = few(m_random);
        // The first group takes whatever brings the table to m_rows in total. With m_rows 10000,
        // 300 existing rows and 23 other groups drawing 805 together, it gets 8895. If the others
        // already exceed the target, it gets 0 and the table ends above m_rows.
        result[0] = qMax(0, m_rows - existing - others);
        return result;
    }

    // Copies template rows for each group key in order, using the counts from shares. With firstId
    // non-zero, each copy gets an explicit id counting up from firstId and, when mirror is set, is
    // also written to mirror. Otherwise the id column is left out and the database assigns it. An
    // empty key list or an empty table leaves the table as it is.
    void grow(const QString &table, const QString &groupColumn, const QList<QVariant> &groups, int firstId = 0,
              const QString &mirror = {})
    {
        if (groups.isEmpty())
            return;
        const Template demo = templates(table);
        if (demo.rows.isEmpty())
            return;
        const qsizetype group = demo.columns.indexOf(groupColumn);
        const qsizetype idColumn = demo.columns.indexOf(QStringLiteral("id"));
        // Template row indices are keyed by the group value as text, so integer and string keys
        // from different queries match alike.
        QMap<QString, QList<qsizetype>> byGroup;
        for (qsizetype i = 0; i < demo.rows.size(); ++i)
            byGroup[demo.rows.at(i).at(group).toString()] << i;

        QStringList columns = demo.columns;
        if (!firstId)
            columns.removeAt(idColumn);
        const QList<int> counts = shares(int(demo.rows.size()), groups.size());
        std::bernoulli_distribution inStock(0.75);
        std::uniform_real_distribution<double> priceFactor(0.8, 1.6);
        // serial runs across all groups of one table, so each copy's suffix is distinct within
        // that table.
        int serial = 0;
        int nextId = firstId;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            // A group of its own copies its own demo rows; a new one copies any.
            QList<qsizetype> sources = byGroup.value(groups.at(g).toString());
            if (sources.isEmpty())
                for (qsizetype i = 0; i < demo.rows.size(); ++i)
                    sources << i;
            for (int n = 0; n < counts.at(g); ++n) {
                // Sources are cycled: with three source rows, copies 0, 3 and 6 all repeat the
                // first.
                QList<QVariant> row = demo.rows.at(sources.at(n % sources.size()));
                ++serial;
                // The suffix is zero-padded to six digits, so serial 42 gives 000042. The code is
                // cut to 40 characters and the description to 200 before the suffix is added.
                const QString suffix = QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
                // Prices are scaled by a factor from 0.8 to 1.6 and rounded to cents, so 12.50
                // times 1.2 gives 15.00. Stock is 1 with probability 0.75.
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    const QString &name = demo.columns.at(c);
                    if (name == QLatin1String("code"))
                        row[c] = (row.at(c).toString().left(40) + QLatin1Char('-') + suffix);
                    else if (name == QLatin1String("description"))
                        row[c] = row.at(c).toString().left(200) + QStringLiteral(", исп. ") + suffix;
                    else if (name == QLatin1String("euro"))
                        row[c] = qRound(row.at(c).toDouble() * priceFactor(m_random) * 100) / 100.0;
                    else if (name == QLatin1String("stock"))
                        row[c] = inStock(m_random) ? 1 : 0;
                }
                // The group column is overwritten with the target key, which is what places copies
                // of a group-less template into a new group.
                row[group] = groups.at(g);
                if (firstId)
                    row[idColumn] = nextId++;
                else
                    row.removeAt(idColumn);
                insert(table, columns, row);
                if (!mirror.isEmpty())
                    insert(mirror, columns, row);
            }
        }
    }

    // Subplates are offered from subplate and found again by id in
    // subplateall, which holds the same plates under the same ids.
    void growSubplates()
    {
        // The first id lies above the highest id of both tables, so the ids written to subplate
        // and mirrored into subplateall are free in each.
        const int firstId = qMax(scalar(QStringLiteral("SELECT max(id) FROM subplate")),
                                 scalar(QStringLiteral("SELECT max(id) FROM subplateall")))
                            + 1;
        grow(QStringLiteral("subplate"), QStringLiteral("id_type"),
             keys("SELECT DISTINCT id_type FROM subplate ORDER BY id_type"), firstId, QStringLiteral("subplateall"));
    }

    QSqlDatabase m_db;
    int m_rows;
    std::mt19937 m_random;
    // Holds the prepared INSERT statements, keyed by table and column list, reused for every row
    // of that shape.
    QMap<QString, QSqlQuery> m_inserts;
};

} // namespace

// Any exception from the generator rolls the transaction back and is rethrown, and a failed begin
// or commit throws CatalogueError. The catalogue is therefore either grown in full or left
// unchanged.
void growCatalogue(QSqlDatabase db, int rows)
{
    if (!db.transaction())
        throw CatalogueError(db, db.lastError());
    try {
        Generator(db, rows).run();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw CatalogueError(db, db.lastError());
}
