#pragma once

#include "catalogue/catalogue.h"
#include "common/configuration.h"
#include "support/programfixture.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace kvartson::test {

// A catalogue connected to the small catalogue of its own working directory,
// for tests of the catalogue layer without the program's windows. The
// directory comes first and goes last, so that the catalogue never outlives
// its file.
class TestCatalogue : private WorkingDirectory, public Catalogue
{
public:
    explicit TestCatalogue(const QString &extraSql = {});

    using WorkingDirectory::cataloguePath;
    using WorkingDirectory::path;
};

// Every row a statement gives, each as its column values; a statement that
// fails stops the test process, naming the statement.
QList<QVariantList> rowsOf(const QSqlDatabase &db, const QString &statement);

// A unit of the test catalogues in which every group of the page gives lines:
// a drive with a starter-free motor, unloading with a coil, tank, filter,
// coupling, accessories and a stack of plates and valves.
Configuration wholeUnit();

} // namespace kvartson::test
