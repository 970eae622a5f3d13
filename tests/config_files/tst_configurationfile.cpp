/*
 * Tests ConfigurationFile's reading and writing of unit files made of bracketed sections and
 * key=value lines, and of the quote section written after them, all compared byte for byte.
 * fullUnit() and fullUnitLines() describe the same unit as a Configuration and as the file's
 * lines. A data row can state its expected bytes by editing those lines with replaced() and
 * passing them to crlf(). m_files gives each row a fresh path or a file holding given bytes. The
 * slots cover key order, round trips, quote escaping, the file extension, lenient reading of
 * hand-edited files, refusals with exact messages, failed writes that keep the old file, and
 * random or damaged input.
 */
#include "common/usererror.h"
#include "config_files/configurationfile.h"
#include "config_files/inifile.h"
#include "support/testfiles.h"

#include <QFile>

#include <optional>
#include <QRandomGenerator>
#include <QTest>

using namespace kvartson;

// These declarations let QTest::addColumn and QFETCH carry these types in data rows.
Q_DECLARE_METATYPE(kvartson::Configuration)
Q_DECLARE_METATYPE(kvartson::Quote)
Q_DECLARE_METATYPE(std::optional<kvartson::Quote>)

namespace {

// A unit with every group in use: motor with starter, unloading with relief
// valve and coil, every accessory, two plates and two valves.
Configuration fullUnit()
{
    Configuration c;
    c.motorType = 2;
    c.motor = 14;
    c.starter = 3;
    c.pumpGroup = 1;
    c.pump = 27;
    c.unloading = true;
    c.reliefValve = 5;
    c.coil = 8;
    c.tankType = 3;
    c.tank = 30;
    c.suctionFilter = true;
    c.coupling = 11;
    // An enable flag paired with a key. It is written as enable=1 and type=4 under [flow].
    c.throttle = {true, 4};
    c.feet = true;
    c.fillerCap = {true, 6};
    c.gauge = {true, 17};
    c.remoteControl = {true, 2};
    c.valvesAndPlates = true;
    // Plate rows as {id, quantity}, written as p1/pk1 and p2/pk2.
    c.plates = {{12, 1}, {40, 3}};
    // The second valve's empty voltage is written as an empty "vv2=" line.
    c.valves = {{101, 2, QString::fromUtf8("24 В пост.")}, {7, 1, QString()}};
    return c;
}

QByteArray crlf(const QStringList &lines)
{
    // Every line ends with CR LF, the last one included: {"[motor]", "volt=1"} becomes
    // "[motor]\r\nvolt=1\r\n" before it is encoded.
    return IniFile::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The file of fullUnit(), line by line.
QStringList fullUnitLines()
{
    // Only the keys tie these lines to fullUnit(): motorType is written as volt, motor as type,
    // unloading as block type 1, and reliefValve as poppet. Index 32 is "[v&p]", so mid(32) is the
    // whole valves-and-plates part.
    return {"[motor]", "volt=2", "type=14", "starter=3",
            "[pump]", "gr=1", "type=27",
            "[block]", "type=1", "poppet=5", "coil=8",
            "[tank]", "type=3", "volume=30",
            "[filter]", "enable=1",
            "[coupling]", "type=11",
            "[flow]", "enable=1", "type=4",
            "[bracket]", "enable=1",
            "[sapun]", "enable=1", "type=6",
            "[manometr]", "enable=1", "type=17",
            "[control]", "enable=1", "type=2",
            "[v&p]", "enable=1",
            "[p]", "count=2", "p1=12", "pk1=1", "p2=40", "pk2=3",
            "[v]", "count=2", "v1=101", "vk1=2", QString::fromUtf8("vv1=24 В пост."), "v2=7", "vk2=1", "vv2="};
}

QStringList replaced(QStringList lines, const QStringList &what, const QStringList &by)
{
    // Only the first line of what is looked up. The following lines are removed by count and are
    // assumed to match. For example, {"type=1", "poppet=5", "coil=8"} first finds "type=1" at
    // index 8, in [block].
    const qsizetype at = lines.indexOf(what.first());
    for (qsizetype i = 0; i < what.size(); ++i)
        lines.removeAt(at);
    // Inserting in reverse at one index leaves by in its given order.
    for (qsizetype i = by.size() - 1; i >= 0; --i)
        lines.insert(at, by.at(i));
    return lines;
}

} // namespace

// Configuration files as the users' existing files are: what each choice
// writes, what a hand-edited or damaged file reads as, and what a file that
// may not be written keeps.
class ConfigurationFileTest : public QObject
{
    Q_OBJECT

private:
    test::TestFiles m_files{QStringLiteral("c%1.hpk")};

private slots:
    void writesEveryKeyInOrder_data()
    {
        QTest::addColumn<Configuration>("configuration");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");

        const Configuration full = fullUnit();
        // An empty before gives the row a fresh path, so the file is created from nothing.
        QTest::newRow("every group in use") << full << QByteArray() << crlf(fullUnitLines());

        Configuration groupOff = full;
        groupOff.valvesAndPlates = false;
        // With the group off, the plates and valves still held in the Configuration are not
        // written, and both counts are written as 0.
        QTest::newRow("valves and plates off: counts 0, no rows")
            << groupOff << QByteArray()
            << crlf(replaced(fullUnitLines(), fullUnitLines().mid(32),
                             {"[v&p]", "enable=0", "[p]", "count=0", "[v]", "count=0"}));

        Configuration groupEmpty = full;
        groupEmpty.plates.clear();
        groupEmpty.valves.clear();
        QTest::newRow("valves and plates on and empty")
            << groupEmpty << QByteArray()
            << crlf(replaced(fullUnitLines(), fullUnitLines().mid(32),
                             {"[v&p]", "enable=1", "[p]", "count=0", "[v]", "count=0"}));

        Configuration unloadingOff = full;
        unloadingOff.unloading = false;
        unloadingOff.reliefValve = 0;
        unloadingOff.coil = 0;
        // With unloading off, [block] holds type=0 and no poppet or coil line.
        QTest::newRow("unloading off: block holds only type")
            << unloadingOff << QByteArray()
            << crlf(replaced(fullUnitLines(), {"type=1", "poppet=5", "coil=8"}, {"type=0"}));

        Configuration noReliefValve = full;
        noReliefValve.reliefValve = 0;
        // When the relief valve is 0, the coil is written as 0 too, although the Configuration
        // still holds 8.
        QTest::newRow("unloading with no relief valve: poppet and coil 0")
            << noReliefValve << QByteArray()
            << crlf(replaced(fullUnitLines(), {"poppet=5", "coil=8"}, {"poppet=0", "coil=0"}));

        Configuration throttleOff = full;
        throttleOff.throttle = {};
        QTest::newRow("throttle off")
            << throttleOff << QByteArray()
            << crlf(replaced(fullUnitLines(), {"[flow]", "enable=1", "type=4"}, {"[flow]", "enable=0", "type=0"}));

        Configuration emptyQuantity = full;
        emptyQuantity.plates[1].quantity = 0;
        // A quantity of 0 is still written as a pk line, not left out.
        QTest::newRow("empty quantity")
            << emptyQuantity << QByteArray()
            << crlf(replaced(fullUnitLines(), {"pk2=3"}, {"pk2=0"}));

        Configuration negative = full;
        negative.motorType = -5;
        QTest::newRow("negative key in decimal with a minus sign")
            << negative << QByteArray() << crlf(replaced(fullUnitLines(), {"volt=2"}, {"volt=-5"}));

        // An earlier save with three rows, a note and a section of another
        // program, and a key spelled in upper case.
        QStringList surplusWritten = replaced(fullUnitLines(), {"[v]"}, {"p3=9", "pk3=5", "[v]"});
        // The earlier file also had a third valve row after [v], and a section of another program.
        surplusWritten.append({"v3=1", "vk3=1", "vv3=x", "[extra]", "mine=1"});
        surplusWritten.prepend("; kept note");
        QStringList before = surplusWritten;
        // indexOf and lastIndexOf hit the counts of [p] and [v] respectively.
        before.replace(before.indexOf("count=2"), "count=3");
        before.replace(before.lastIndexOf("count=2"), "count=3");
        before.replace(before.indexOf("type=14"), "TYPE = 99");
        // The upper-case key keeps its spelling but takes the new value with the blanks around =
        // removed. The surplus third rows, the note and [extra] stay where they stood.
        surplusWritten.replace(surplusWritten.indexOf("type=14"), "TYPE=14");
        QTest::newRow("saved over a longer file: surplus keys and other lines kept")
            << full << crlf(before) << crlf(surplusWritten);
    }

    void writesEveryKeyInOrder()
    {
        QFETCH(Configuration, configuration);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expected);
        // An empty before means no file exists yet; otherwise the row's bytes are written first
        // and then saved over.
        const QString path = before.isEmpty() ? m_files.newPath() : m_files.fileWith(before);
        ConfigurationFile::write(path, configuration);
        QCOMPARE(test::bytesOf(path), expected);
    }

    void roundTripGivesTheSameBytes()
    {
        const QString first = m_files.newPath();
        ConfigurationFile::write(first, fullUnit());
        const Configuration read = ConfigurationFile::read(first);
        QCOMPARE(read, fullUnit());
        const QString second = m_files.newPath();
        // Writing what was read gives the same bytes as the first write.
        ConfigurationFile::write(second, read);
        QCOMPARE(test::bytesOf(second), test::bytesOf(first));
        // Saving over an existing file of identical content also changes no byte.
        ConfigurationFile::write(first, read);
        QCOMPARE(test::bytesOf(first), test::bytesOf(second));
    }

    // The quote after the configuration's sections: the discount, the count
    // and four keys per hand-made line, texts escaped where Windows-1251
    // lacks a character or a blank would be trimmed.
    void writesTheQuoteAfterTheConfiguration()
    {
        Quote quote;
        quote.discount = 7.5;
        quote.lines = {{QStringLiteral("Шланг РВД Ø12, 1 м³"), QStringLiteral("HS-12"), 2, 38.4},
                       {QStringLiteral(" Скидка по договору "), QString(), 1, -150.0},
                       {QStringLiteral("C:\\Прайс\\2026 — №5 ≤ 10 😀"), QStringLiteral("a;b=c"), 9999, 1e9}};
        const QString path = m_files.newPath();
        ConfigurationFile::write(path, fullUnit(), quote);
        const QStringList quoteLines{
            "[quote]", "discount=7.5", "count=3",
            QStringLiteral("d1=Шланг РВД \\u00D812, 1 м\\u00B3"), "c1=HS-12", "k1=2", "p1=38.4",
            QStringLiteral("d2=\\u0020Скидка по договору\\u0020"), "c2=", "k2=1", "p2=-150",
            QStringLiteral("d3=C:\\\\Прайс\\\\2026 — №5 \\u2264 10 \\uD83D\\uDE00"), "c3=a;b=c", "k3=9999",
            "p3=1000000000"};
        QCOMPARE(test::bytesOf(path), crlf(fullUnitLines() + quoteLines));

        // Read back exactly, by this program; the configuration alone by older ones.
        std::optional<Quote> read;
        // Passing the optional fills it with the quote while the Configuration still comes back.
        QCOMPARE(ConfigurationFile::read(path, &read), fullUnit());
        QVERIFY(read);
        QCOMPARE(*read, quote);
        QCOMPARE(ConfigurationFile::read(path), fullUnit());

        // A save without a quote leaves the section as it was.
        ConfigurationFile::write(path, fullUnit());
        // The bytes are the same as before that save, quote section included.
        QCOMPARE(test::bytesOf(path), crlf(fullUnitLines() + quoteLines));
    }

    // Each save writes the section whole, where it stands: no key of a
    // longer quote saved before stays behind.
    void rewritesTheQuoteWhole_data()
    {
        QTest::addColumn<Quote>("quote");
        QTest::addColumn<QStringList>("section");
        QTest::newRow("fewer lines") << Quote{5.0, {{QStringLiteral("Одна"), QStringLiteral("X"), 1, 10.0}}}
                                     << QStringList{"[quote]", "discount=5", "count=1", QStringLiteral("d1=Одна"),
                                                    "c1=X", "k1=1", "p1=10"};
        QTest::newRow("no lines") << Quote{} << QStringList{"[quote]", "discount=0", "count=0"};
    }

    void rewritesTheQuoteWhole()
    {
        QFETCH(Quote, quote);
        QFETCH(QStringList, section);
        // A longer quote, a hand note in it and a section of another program after it.
        const QStringList before = fullUnitLines()
            + QStringList{"[quote]", "discount=10", "count=2", "; note", QStringLiteral("d1=Первая"), "c1=A", "k1=1",
                          "p1=1", QStringLiteral("d2=Вторая"), "c2=B", "k2=2", "p2=2", "", "[extra]", "mine=1"};
        // The before file has a longer quote with a note, then an empty line and [extra] of
        // another program.
        const QString path = m_files.fileWith(crlf(before));
        ConfigurationFile::write(path, fullUnit(), quote);
        // The old quote's note and second line are gone, while the empty line and [extra] after
        // the section remain.
        QCOMPARE(test::bytesOf(path), crlf(fullUnitLines() + section + QStringList{"", "[extra]", "mine=1"}));
        std::optional<Quote> read;
        ConfigurationFile::read(path, &read);
        QCOMPARE(read, std::optional<Quote>(quote));
    }

    // What a hand or another program may leave in the section.
    void readsAQuoteAsWritten_data()
    {
        QTest::addColumn<QStringList>("section");
        QTest::addColumn<std::optional<Quote>>("quote");
        // With no [quote] section the optional stays empty, but a bare header gives an empty
        // Quote.
        QTest::newRow("no section") << QStringList{} << std::optional<Quote>();
        QTest::newRow("empty section") << QStringList{"[quote]"} << std::optional<Quote>(Quote{});
        // Section and key names match in any case, values are trimmed, and a decimal comma is read
        // too.
        QTest::newRow("comma, letter case and blanks")
            << QStringList{"[QUOTE]", "Discount = 7,5 ", "COUNT=1", "D1=Ручная", "K1= 3", "P1=12,25"}
            << std::optional<Quote>(Quote{7.5, {{QStringLiteral("Ручная"), QString(), 3, 12.25}}});
        QTest::newRow("bad numbers read as none")
            << QStringList{"[quote]", "discount=abc", "count=1", "d1=X", "k1=x", "p1=1e999"}
            << std::optional<Quote>(Quote{0.0, {{QStringLiteral("X"), QString(), 0, 0.0}}});
        // A discount above 100 is read as none, which is 0.
        QTest::newRow("more than everything off is none")
            << QStringList{"[quote]", "discount=150", "count=0"} << std::optional<Quote>(Quote{});
        // With count 3, d1 and d3 are read and d4 is ignored. The missing second line gives no
        // line at all rather than an empty one.
        QTest::newRow("count bounds the lines, missing lines are none")
            << QStringList{"[quote]", "count=3", "d1=A", "k1=1", "d3=C", "k3=1", "d4=D", "k4=1"}
            << std::optional<Quote>(Quote{0.0, {{"A", {}, 1, 0.0}, {"C", {}, 1, 0.0}}});
        // Sequences that are not complete escapes stay literal, a trailing backslash included.
        QTest::newRow("a backslash of a hand edit stands for itself")
            << QStringList{"[quote]", "count=1", "d1=\\x \\u12 \\", "k1=1"}
            << std::optional<Quote>(Quote{0.0, {{QStringLiteral("\\x \\u12 \\"), {}, 1, 0.0}}});
    }

    void readsAQuoteAsWritten()
    {
        QFETCH(QStringList, section);
        QFETCH(std::optional<Quote>, quote);
        const QString path = m_files.fileWith(crlf(fullUnitLines() + section));
        std::optional<Quote> read;
        QCOMPARE(ConfigurationFile::read(path, &read), fullUnit());
        QCOMPARE(read, quote);
    }

    // Any text reads back exactly.
    void escapedTextsReadBackExactly()
    {
        QString every;
        // Every UTF-16 unit from 1 up to 0x2FFF, which includes control characters and blanks but
        // no surrogates. The lone surrogate is tried separately below.
        for (char16_t unit = 1; unit < 0x3000; ++unit)
            every += QChar(unit);
        for (const QString &text : {every, QStringLiteral(" "), QStringLiteral("\\u0041"), QStringLiteral("\t x \t"),
                                    QString(QChar(0xD800)) + QStringLiteral("a")}) {
            const QString written = ConfigurationFile::escapedText(text);
            // The escaped text survives the file's encoding unchanged.
            QCOMPARE(IniFile::decode(IniFile::encode(written)), written);
            // No blank at either end can be lost when the value is trimmed on reading.
            QCOMPARE(written.trimmed(), written);
            QCOMPARE(ConfigurationFile::unescapedText(written), text);
        }
    }

    void appendsTheExtensionOnce_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension is appended unless the name already ends in .hpk, in any letter case.
        QTest::newRow("no extension") << "/tmp/unit" << "/tmp/unit.hpk";
        QTest::newRow("extension") << "/tmp/unit.hpk" << "/tmp/unit.hpk";
        QTest::newRow("extension in upper case") << "/tmp/unit.HPK" << "/tmp/unit.HPK";
        QTest::newRow("another extension") << "/tmp/unit.txt" << "/tmp/unit.txt.hpk";
        QTest::newRow("extension inside the name") << "/tmp/unit.hpk.old" << "/tmp/unit.hpk.old.hpk";
    }

    void appendsTheExtensionOnce()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ConfigurationFile::withExtension(chosen), written);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Configuration>("expected");

        QTest::newRow("the users' own file") << crlf(fullUnitLines()) << fullUnit();

        // This file mixes upper-case names, blanks around =, hexadecimal with 0x, 0X and $
        // prefixes, LF line ends and rows out of order. 0x2, $E, 0X1b and 0x11 are 2, 14, 27 and
        // 17. Enable values -1 and 2, and block type 7, all read as on. The VV1 value is trimmed.
        QByteArray handWritten =
            "[MOTOR]\nVOLT = 0x2\n  Type=  $E \nSTARTER=3\n\n[Pump]\nGR=1\ntype=0X1b\n"
            "[BLOCK]\nTYPE=7\nPOPPET=5\nCOIL=8\n[TANK]\nTYPE=3\nVOLUME=30\n[FILTER]\nENABLE=-1\n"
            "[COUPLING]\nTYPE=11\n[FLOW]\nENABLE=1\nTYPE=4\n[BRACKET]\nENABLE=2\n[SAPUN]\nENABLE=1\nTYPE=6\n"
            "[MANOMETR]\nENABLE=1\nTYPE=0x11\n[CONTROL]\nENABLE=1\nTYPE=2\n[V&P]\nENABLE=1\n"
            "[P]\nCOUNT=2\nPK2=3\nP2=40\nP1=12\nPK1=1\n"
            "[V]\nCOUNT= 2\nV1=101\nVK1=2\nVV1=  " + IniFile::encode(QString::fromUtf8("24 В пост.")) + "  \nV2=7\nVK2=1\n";
        QTest::newRow("upper case, hexadecimal, blanks, LF, rows in another order") << handWritten << fullUnit();

        Configuration defaults;
        // A lone section with no keys leaves every field at its default.
        QTest::newRow("only one section: everything else nothing chosen")
            << QByteArray("[bracket]\r\n") << defaults;

        Configuration belowOne;
        belowOne.motorType = -1;
        belowOne.pumpGroup = -2;
        belowOne.tankType = -3;
        belowOne.tank = -4;
        belowOne.unloading = true;
        belowOne.reliefValve = -5;
        belowOne.coupling = -6;
        belowOne.throttle.key = -7;
        // volt and gr keep -1 and -2 in motorType and pumpGroup. The motor's, starter's and pump's
        // type below 1 read as the default.
        QTest::newRow("motor, starter and pump below 1 are nothing; other negatives stay keys")
            << QByteArray("[motor]\r\nvolt=-1\r\ntype=-1\r\nstarter=-9\r\n[pump]\r\ngr=-2\r\ntype=-3\r\n"
                          "[block]\r\ntype=1\r\npoppet=-5\r\n[tank]\r\ntype=-3\r\nvolume=-4\r\n"
                          "[coupling]\r\ntype=-6\r\n[flow]\r\ntype=-7\r\n")
            << belowOne;

        // Block type 0 turns unloading off, and poppet and coil are then left at their defaults.
        QTest::newRow("block type 0 ignores poppet and coil")
            << QByteArray("[block]\r\ntype=0\r\npoppet=5\r\ncoil=8\r\n") << Configuration();

        Configuration threeRows;
        threeRows.valvesAndPlates = true;
        threeRows.plates = {{1, 1}, {2, 2}, {3, 0}};
        // p3 has no pk3, so its quantity is 0. p4 and p5 lie beyond count 3 and are dropped.
        QTest::newRow("keys beyond count ignored, missing quantity 0")
            << QByteArray("[v&p]\r\nenable=1\r\n[p]\r\ncount=3\r\np1=1\r\npk1=1\r\np2=2\r\npk2=2\r\np3=3\r\n"
                          "p4=4\r\npk4=4\r\np5=5\r\npk5=5\r\n")
            << threeRows;

        Configuration holes;
        holes.valvesAndPlates = true;
        holes.plates = {{1, 1}, {3, 3}};
        holes.valves = {{9, 0, QString()}};
        // p2 is missing, so its pk2 makes no row. p03, p-4 and px are not taken as rows. v1 with
        // no vk1 or vv1 gets quantity 0 and no voltage. The count's size must not drive a loop, as
        // the large file at the end of the suite also checks.
        QTest::newRow("a count of two thousand million reads the rows that stand, a missing row is no row")
            << QByteArray("[v&p]\r\nenable=1\r\n[p]\r\ncount=2147483647\r\np1=1\r\npk1=1\r\npk2=2\r\np3=3\r\npk3=3\r\n"
                          "p03=7\r\np-4=1\r\npx=1\r\n[v]\r\ncount=0x7fffffff\r\nv1=9\r\n")
            << holes;

        Configuration groupOff;
        QTest::newRow("group off: no rows whatever the counts")
            << QByteArray("[v&p]\r\nenable=0\r\n[p]\r\ncount=1\r\np1=1\r\n[v]\r\ncount=1\r\nv1=1\r\n") << groupOff;

        Configuration badCount;
        badCount.valvesAndPlates = true;
        // The group stays on even though neither count can be used.
        QTest::newRow("count not a number or negative: no rows")
            << QByteArray("[v&p]\r\nenable=1\r\n[p]\r\ncount=two\r\np1=1\r\n[v]\r\ncount=-1\r\nv1=1\r\n") << badCount;
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(Configuration, expected);
        QCOMPARE(ConfigurationFile::read(m_files.fileWith(file)), expected);
    }

    void refusesWhatIsNoConfiguration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << QString::fromUtf8("Файл %1 не найден");
        QTest::newRow("folder") << QByteArray() << QString::fromUtf8("Не удалось прочитать файл %1");
        QTest::newRow("empty file") << QByteArray("") << QString::fromUtf8("Файл %1 не является файлом конфигурации");
        QTest::newRow("text file") << QByteArray("Dear customer,\r\nthe unit [is] ready=yes\r\n")
                                   << QString::fromUtf8("Файл %1 не является файлом конфигурации");
        QTest::newRow("other INI file") << QByteArray("[a]\r\nmotor=1\r\n[motors]\r\ntype=1\r\n")
                                        << QString::fromUtf8("Файл %1 не является файлом конфигурации");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)
                                << QString::fromUtf8("Файл %1 не является файлом конфигурации");
    }

    void refusesWhatIsNoConfiguration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QString path;
        // The data tag decides how the path is made: never created for a missing file, or created
        // as a directory for the folder row.
        if (QTest::currentDataTag() == QLatin1String("missing file")) {
            path = m_files.newPath();
        } else if (QTest::currentDataTag() == QLatin1String("folder")) {
            path = m_files.newPath();
            QVERIFY(QDir().mkdir(path));
        } else {
            path = m_files.fileWith(file);
        }
        try {
            ConfigurationFile::read(path);
            QFAIL("read what is no configuration");
        } catch (const UserError &error) {
            // The message names the absolute path of the file.
            QCOMPARE(error.message(), message.arg(QFileInfo(path).absoluteFilePath()));
        }
    }

    void refusesToWriteAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only file") << true;
        QTest::newRow("path below a regular file") << false;
    }

    void refusesToWriteAndKeepsTheOldFile()
    {
        QFETCH(bool, readOnly);
        const QByteArray old = crlf({"[motor]", "volt=1"});
        QString path = m_files.fileWith(old);
        const QString oldPath = path;
        // The read-only row removes the write permission. The other row treats a regular file as a
        // folder, which no write can go through.
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        else
            path += "/unit.hpk";
        try {
            ConfigurationFile::write(path, fullUnit());
            QFAIL("wrote a file that may not be written");
        } catch (const UserError &error) {
            // Both rows fail with the same message naming the absolute path.
            QCOMPARE(error.message(), "Unable to write to " + QFileInfo(path).absoluteFilePath());
        }
        // The old file's bytes must be unchanged after the failed write.
        QCOMPARE(test::bytesOf(oldPath), old);
    }

    // Random bytes and damaged copies of a real file: the reader either
    // refuses the file or reads it, and never crashes or hangs.
    void survivesRandomAndMutatedFiles()
    {
        // A fixed seed makes every run see the same 400 inputs.
        QRandomGenerator random(151215);
        const QByteArray good = crlf(fullUnitLines());
        const QByteArray alphabet = "[]=\r\n $0xX-+123456789pvkcountenable&";
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes;
            // Every fourth round is random bytes, up to 2999 of them, each byte either from the
            // alphabet or any byte value. The other rounds make 1 to 20 changes to the good file.
            if (round % 4 == 0) {
                bytes.resize(int(random.bounded(3000)));
                for (char &byte : bytes)
                    byte = random.bounded(2) ? alphabet.at(int(random.bounded(alphabet.size()))) : char(random.bounded(256));
            } else {
                bytes = good;
                const int changes = 1 + int(random.bounded(20));
                for (int i = 0; i < changes; ++i) {
                    // at may equal the size, so insertions can land at the end. Case 0 guards that
                    // position, because it overwrites a byte.
                    const int at = int(random.bounded(bytes.size() + 1));
                    switch (random.bounded(5)) {
                    case 0: if (at < bytes.size()) bytes[at] = char(random.bounded(256)); break;
                    case 1: bytes.insert(at, alphabet.at(int(random.bounded(alphabet.size())))); break;
                    case 2: bytes.remove(at, int(random.bounded(30))); break;
                    // Inserts a count line of the largest int anywhere in the file, so a count can
                    // come before its rows or land in any section.
                    case 3: bytes.insert(at, "count=2147483647\r\n"); break;
                    default: bytes.insert(at, bytes.mid(int(random.bounded(bytes.size())), 40)); break;
                    }
                }
            }
            try {
                const Configuration read = ConfigurationFile::read(m_files.fileWith(bytes));
                QVERIFY(read.plates.size() <= 100 && read.valves.size() <= 100);
                // What was read is written back to a new file, so writing must accept whatever
                // reading produced.
                ConfigurationFile::write(m_files.newPath(), read);
            } catch (const UserError &) {
            }
        }

        // Several megabytes of rows, and one very long line.
        QByteArray big = "[v&p]\r\nenable=1\r\n[p]\r\ncount=2147483647\r\n";
        for (int n = 1; n <= 200000; ++n)
            big += "p" + QByteArray::number(n) + "=" + QByteArray::number(n) + "\r\n";
        // The 4 MiB voltage line of repeated 0xC0 bytes comes before v1, and count comes last in
        // [v]: key order within a section does not matter.
        big += "[v]\r\nvv1=" + QByteArray(4 * 1024 * 1024, '\xc0') + "\r\nv1=1\r\ncount=1\r\n";
        const Configuration read = ConfigurationFile::read(m_files.fileWith(big));
        // All 200000 rows are read under the huge count, each with quantity 0 because there are no
        // pk lines.
        QCOMPARE(read.plates.size(), 200000);
        QCOMPARE(read.plates.last().id, 200000);
        QCOMPARE(read.valves.size(), 1);
        // The voltage has as many characters as the line had bytes, one per byte.
        QCOMPARE(read.valves.first().voltage.size(), 4 * 1024 * 1024);
    }
};

// A QCoreApplication is enough here because no widget is used.
QTEST_GUILESS_MAIN(ConfigurationFileTest)
#include "tst_configurationfile.moc"
