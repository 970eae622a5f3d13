/*
 * Checks Numbers::read, show, twoPlaces and onePlace with Qt's data-driven tests: each _data slot
 * fills a table of named rows, and its partner slot fetches each row and compares. initTestCase
 * takes the C library's locale from the environment and makes Russian the default QLocale, so
 * calls that pass no locale read and show a decimal comma. followsTheSystemsSettings instead uses
 * QLocale::system(), whatever the environment sets. The QLocale::c() calls check that a locale
 * that is passed in, not the default, chooses the separator.
 */
#include "common/numbers.h"
#include "common/usererror.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <limits>

using namespace kvartson;

// Reading, rounding and showing numbers as every window does, under the
// Russian settings the program is made for unless a row says otherwise. The
// suite runs this table under a Russian and a C environment, with the C
// library in the environment's locale as an application object leaves it:
// neither may change a digit or a separator.
class NumbersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // setlocale with an empty name takes the locale from the environment variables. It returns
        // null when that locale is unavailable, which fails the run.
        QVERIFY(std::setlocale(LC_ALL, ""));
        // Affects every QLocale constructed afterwards, so Numbers calls that pass no locale use
        // Russian from here on.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void followsTheSystemsSettings()
    {
        const QLocale system = QLocale::system();
        const QString point = system.decimalPoint();
        QCOMPARE(Numbers::show(-1963.25L, system), QStringLiteral("-1963") + point + QStringLiteral("25"));
        // Small values use an upper-case E with no padding of the exponent: 1.5e-7 shows as 1, the
        // separator, then 5E-7.
        QCOMPARE(Numbers::show(1.5e-7L, system), QStringLiteral("1") + point + QStringLiteral("5E-7"));
        QCOMPARE(Numbers::read(QStringLiteral("4") + point + QStringLiteral("5"), system), 4.5);
    }

    void readsLocaleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "19,63" << 19.63;
        QTest::newRow("whole number") << "4" << 4.0;
        QTest::newRow("blanks around") << "  4,5 " << 4.5;
        QTest::newRow("minus") << "-0,5" << -0.5;
        QTest::newRow("plus") << "+2" << 2.0;
        QTest::newRow("leading separator") << ",5" << 0.5;
        // A separator with no digits on one side is accepted at either end.
        QTest::newRow("trailing separator") << "12," << 12.0;
        QTest::newRow("exponent") << "1,5E3" << 1500.0;
        QTest::newRow("small exponent") << "2e-3" << 0.002;
        QTest::newRow("zero") << "0" << 0.0;
        // The largest double shows rounded above itself; that text reads back.
        QTest::newRow("largest double as shown") << "1,79769313486232E308"
                                                 << std::numeric_limits<double>::max();
        QTest::newRow("largest negative as shown") << "-1,79769313486232E308"
                                                   << -std::numeric_limits<double>::max();
    }

    void readsLocaleText()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Numbers::read(text), value);
    }

    void refusesWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("full stop under Russian settings") << "1.5";
        QTest::newRow("blank as group separator") << "1 000";
        QTest::newRow("locale group separator") << QStringLiteral("1\u00a0000");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("letters") << "abc";
        QTest::newRow("sign only") << "-";
        QTest::newRow("two separators") << "1,2,3";
        QTest::newRow("number and unit") << "1,5 кВт";
        QTest::newRow("exponent without digits") << "1e";
        QTest::newRow("exponent alone") << "e5";
        QTest::newRow("two signs") << "--1";
        QTest::newRow("too large") << "1e400";
        // This differs from the accepted largest row only in the last digit, 3 instead of 2, and
        // must be refused.
        QTest::newRow("just above the largest shown") << "1,79769313486233E308";
        QTest::newRow("infinity") << "inf";
    }

    void refusesWhatIsNotANumber()
    {
        QFETCH(QString, text);
        try {
            Numbers::read(text);
            QFAIL("read a number");
        } catch (const UserError &error) {
            // Every refusal carries the same message with the text exactly as given, including the
            // empty text and blanks.
            QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
    }

    void readsInTheGivenLocale()
    {
        QCOMPARE(Numbers::read(QStringLiteral("1.5"), QLocale::c()), 1.5);
        // Under the C locale, the comma that Russian settings accept is refused.
        QVERIFY_THROWS_EXCEPTION(UserError, Numbers::read(QStringLiteral("1,5"), QLocale::c()));
    }

    void showsFifteenDigits_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 19.63L << "19,63";
        QTest::newRow("whole") << 4.0L << "4";
        QTest::newRow("one decimal") << 0.9L << "0,9";
        QTest::newRow("zero") << 0.0L << "0";
        // Negative zero shows with no sign.
        QTest::newRow("minus zero") << -0.0L << "0";
        QTest::newRow("negative") << -2.4L << "-2,4";
        // Differences and sums of rounded doubles carry a tail that 15 digits hide.
        QTest::newRow("difference of rounded areas") << static_cast<long double>(19.63 - 4.91) << "14,72";
        QTest::newRow("negative difference") << static_cast<long double>(19.63 - 28.27) << "-8,64";
        // The sum in long double is slightly above 0.3, and 15 significant digits round it to 0,3.
        QTest::newRow("sum of doubles") << static_cast<long double>(0.1) + 0.2 << "0,3";
        QTest::newRow("third") << 1.0L / 3 << "0,333333333333333";
        QTest::newRow("two thirds") << 2.0L / 3 << "0,666666666666667";
        QTest::newRow("fifteen digits") << 123456789012345.6L << "123456789012346";
        QTest::newRow("largest plain") << 999999999999999.0L << "999999999999999";
        // Fifteen digits stay plain up to 999999999999999. From 10^15 the exponent form starts.
        QTest::newRow("from 10^15") << 1e15L << "1E15";
        // The rounding to 15 digits happens before the form is chosen: this value rounds up to
        // 10^15 and so takes the exponent form.
        QTest::newRow("rounds up to 10^15") << 999999999999999.9L << "1E15";
        QTest::newRow("large with decimals") << -2.5e16L << "-2,5E16";
        QTest::newRow("0.00001 plain") << 0.00001L << "0,00001";
        QTest::newRow("0.00001 as a double") << static_cast<long double>(0.00001) << "0,00001";
        // At the small end, the plain form is kept down to 0.00001 after rounding, and this value
        // rounds up to exactly that.
        QTest::newRow("rounds up to 0.00001") << 0.0000099999999999999999L << "0,00001";
        QTest::newRow("small plain") << 0.0000123L << "0,0000123";
        QTest::newRow("below 0.00001") << 0.000009L << "9E-6";
        QTest::newRow("tiny") << -1.5e-7L << "-1,5E-7";
    }

    void showsFifteenDigits()
    {
        QFETCH(long double, value);
        QFETCH(QString, text);
        QCOMPARE(Numbers::show(value), text);
        QString c = text;
        // The same row under the C locale must give the same digits, with only the comma turned
        // into a point.
        QCOMPARE(Numbers::show(value, QLocale::c()), c.replace(QLatin1Char(','), QLatin1Char('.')));
    }

    void roundsToTwoPlaces_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("twoPlaces");
        // 50 × 50 × 3.1415 / 400 = 19.634375, so two places give 19,63.
        QTest::newRow("piston area") << 50.0L * 50 * 3.1415L / 400 << "19,63";
        // 25 × 25 × 3.1415 / 400 = 4.90859375, which rounds to 4,91.
        QTest::newRow("rod area") << 25.0L * 25 * 3.1415L / 400 << "4,91";
        QTest::newRow("volume") << 200.0L * 19.63 / 10000 << "0,39";
        QTest::newRow("negative") << -0.0393L << "-0,04";
        // 0.29 / 4.68 ≈ 0.06197, so two places give 0,06.
        QTest::newRow("minutes") << 0.29L / 4.68 << "0,06";
        QTest::newRow("whole") << 1963.0L << "1963";
        QTest::newRow("below half a step") << 0.001L << "0";
        // 0.005 is exactly half the double nearest 0.01: ties go to even.
        QTest::newRow("exact half to even") << static_cast<long double>(0.005) << "0";
        QTest::newRow("exact half, negative") << static_cast<long double>(-0.005) << "0";
        QTest::newRow("just below a half") << 1.125L << "1,12";
        // This long double lies above 0.005, yet the expected 0 matches the row for the double
        // 0.005. That only holds if the value is narrowed to the nearest double before rounding.
        QTest::newRow("stored as a double first") << 0.00500000000000000015L << "0";
    }

    void roundsToTwoPlaces()
    {
        QFETCH(long double, value);
        QFETCH(QString, twoPlaces);
        // The rounded value goes through show(), so the comparison is of text and not of binary
        // values.
        QCOMPARE(Numbers::show(Numbers::twoPlaces(value)), twoPlaces);
    }

    void roundsToOnePlace_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("onePlace");
        // 1.26 rounds up to 1,3, and 1.24 below rounds down to 1,2.
        QTest::newRow("up") << 1.26L << "1,3";
        QTest::newRow("down") << 1.24L << "1,2";
        // 0.05 is exactly half the double nearest 0.1.
        QTest::newRow("exact half to even") << static_cast<long double>(0.05) << "0";
        // Negative values round away from zero when past the half: -7.77 gives -7,8.
        QTest::newRow("negative") << -7.77L << "-7,8";
    }

    void roundsToOnePlace()
    {
        QFETCH(long double, value);
        QFETCH(QString, onePlace);
        QCOMPARE(Numbers::show(Numbers::onePlace(value)), onePlace);
    }
};

QTEST_APPLESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
