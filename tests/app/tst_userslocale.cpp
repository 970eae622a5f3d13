#include "support/programtest.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

using namespace kvartson;
using namespace kvartson::test;

// The suite runs where the users work: a Russian locale that Qt and the C
// library both take from the environment (scripts/test.sh sets it). The
// started program keeps the C library's numbers in "C" all the same, so that
// printf, ours and the XLSX writer's, writes a point.
class UsersLocaleTest : public ProgramTest
{
    Q_OBJECT

private slots:
    void environmentHasADecimalComma()
    {
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        const locale_t fromEnvironment = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
        QVERIFY2(fromEnvironment, "the environment's locale is not generated here (scripts/install-deps.sh)");
        const QByteArray point(nl_langinfo_l(RADIXCHAR, fromEnvironment));
        freelocale(fromEnvironment);
        QCOMPARE(point, QByteArray(","));
    }

    void startedProgramKeepsCNumbers()
    {
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.2f", 172.05);
        QCOMPARE(QByteArray(buffer), QByteArray("172.05"));
        // What the user reads still has the comma.
        QCOMPARE(QLocale().toString(172.05, 'f', 2), QStringLiteral("172,05"));
    }
};

QTEST_MAIN(UsersLocaleTest)
#include "tst_userslocale.moc"
