/*
 * Checks how Migrations reads single statements. createdIndexOf reads a plain CREATE INDEX into
 * name, table and columns with their direction. It reads nothing from unique, IF NOT EXISTS or
 * conditional indexes, or from other statements. addedColumnOf reads ALTER TABLE ADD COLUMN into
 * table, column and definition. The last test walks every version's script.
 */
#include "catalogue/migrations.h"
#include "catalogue/sqlscript.h"

#include <QTest>

using namespace kvartson;

// The schema's steps as the bring-up of a user's file reads them: the indexes
// they create and the columns they add, statement by statement.
class SchemaStepsTest : public QObject
{
    Q_OBJECT

private slots:
    void indexStatementsAreRead_data()
    {
        QTest::addColumn<QString>("statement");
        // An empty expected text means that createdIndexOf returns nothing.
        QTest::addColumn<QString>("read");  // name|table|column[ DESC],... or empty
        QTest::newRow("one column") << "CREATE INDEX motor_by_type ON motor (id_type);"
                                    << "motor_by_type|motor|id_type";
        // Lower case, extra spaces, line breaks of either kind and a space before the semicolon;
        // "desc" comes back as the DESC mark.
        QTest::newRow("directions, lines and blanks")
            << "create  index pump_by_type\n  ON pump(id_type, stock desc,\r\n rpm) ;"
            << "pump_by_type|pump|id_type,stock DESC,rpm";
        QTest::newRow("no semicolon") << "CREATE INDEX a ON b (c)" << "a|b|c";
        QTest::newRow("a unique index") << "CREATE UNIQUE INDEX a ON b (c);" << "";
        QTest::newRow("if not exists") << "CREATE INDEX IF NOT EXISTS a ON b (c);" << "";
        QTest::newRow("a condition after") << "CREATE INDEX a ON b (c) WHERE c > 0;" << "";
        QTest::newRow("a table") << "CREATE TABLE a (c INTEGER);" << "";
    }

    void indexStatementsAreRead()
    {
        QFETCH(QString, statement);
        QFETCH(QString, read);
        const auto index = Migrations::createdIndexOf(statement);
        // Stays empty when no index is read, matching the empty expected rows.
        QString shown;
        if (index) {
            QStringList columns;
            for (const Migrations::IndexColumn &column : index->columns)
                columns << column.name + (column.descending ? QStringLiteral(" DESC") : QString());
            shown = QStringList{index->name, index->table, columns.join(QLatin1Char(','))}.join(QLatin1Char('|'));
        }
        QCOMPARE(shown, read);
    }

    void addedColumnsAreRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("read");  // table|column|definition or empty
        // The definition starts with the column's name and drops the closing semicolon.
        QTest::newRow("the hand-made mark")
            << "ALTER TABLE report ADD COLUMN handmade INTEGER NOT NULL DEFAULT 0 CHECK (handmade IN (0, 1));"
            << "report|handmade|handmade INTEGER NOT NULL DEFAULT 0 CHECK (handmade IN (0, 1))";
        QTest::newRow("lower case over lines") << "alter table t\n add column c TEXT" << "t|c|c TEXT";
        // A column without a type is not read.
        QTest::newRow("no type") << "ALTER TABLE t ADD COLUMN c;" << "";
        QTest::newRow("a rename") << "ALTER TABLE t RENAME COLUMN a TO b;" << "";
    }

    void addedColumnsAreRead()
    {
        QFETCH(QString, statement);
        QFETCH(QString, read);
        const auto added = Migrations::addedColumnOf(statement);
        const QString shown =
            added ? QStringList{added->table, added->column, added->definition}.join(QLatin1Char('|')) : QString();
        QCOMPARE(shown, read);
    }

    // The steps the program has are found, numbered from one without a gap,
    // and their indexes read.
    void theProgramsStepsAreFound()
    {
        QVERIFY(Migrations::latestVersion() >= 4);
        int indexes = 0;
        for (int version = 1; version <= Migrations::latestVersion(); ++version) {
            // Each version from 1 to the latest must have a non-blank script for at least one
            // engine; the failure names the version.
            QVERIFY2(!Migrations::script(version, Migrations::Engine::SQLite).trimmed().isEmpty()
                         || !Migrations::script(version, Migrations::Engine::PostgreSQL).trimmed().isEmpty(),
                     qPrintable(QString::number(version)));
            // Only the SQLite scripts are split with SqlScript::statements and counted.
            for (const QString &statement :
                 SqlScript::statements(Migrations::script(version, Migrations::Engine::SQLite))) {
                if (Migrations::createdIndexOf(statement))
                    ++indexes;
            }
        }
        QVERIFY(indexes > 10);
    }
};

QTEST_GUILESS_MAIN(SchemaStepsTest)
#include "tst_schemasteps.moc"
