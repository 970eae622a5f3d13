/*
 * Checks IniFile against exact file bytes. The areas covered are data-driven reads of sections,
 * keys, integers and text; listing of names; key-by-key updates that leave other lines alone;
 * Windows-1251 round trips; refused saves; saves that write nothing; and robustness on huge or
 * random input. Each test makes its file through m_files and then opens it with IniFile. Changes
 * made by writeInteger or writeString reach the disk only when save() is called, and results are
 * compared with test::bytesOf. Reads go through readInteger or readString with a default, so a
 * failed lookup or parse shows up as that default.
 */
#include "common/usererror.h"
#include "config_files/inifile.h"
#include "support/testfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace kvartson;

// The INI file as the users' Windows files behave: what is read from which
// bytes, what a key-by-key update leaves in place, and what a file that may
// not be written keeps.
class IniFileTest : public QObject
{
    Q_OBJECT

private:
    // Source of file paths: fileWith creates a file holding the given bytes, and newPath gives a
    // path with no file. The refusal test searches this folder for "*.ini.*" names to detect
    // leftover temporaries.
    test::TestFiles m_files{QStringLiteral("f%1.ini")};

    // Builds expected bytes with the same IniFile::encode the writer uses, so the tests compare
    // against Windows-1251 output rather than the UTF-8 source literals.
    static QByteArray cp1251(const char *utf8) { return IniFile::encode(QString::fromUtf8(utf8)); }

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asInteger");
        QTest::addColumn<QString>("expected");  // the default is -7 for integers, "<none>" for text

        // Shared by several rows; the blank line before [pump] checks that an empty line does not
        // end section lookup.
        const QByteArray plain = "[motor]\r\nvolt=3\r\ntype=12\r\n\r\n[pump]\r\ngr=2\r\n";
        QTest::newRow("decimal") << plain << "motor" << "type" << true << "12";
        QTest::newRow("section after a blank line") << plain << "pump" << "gr" << true << "2";
        QTest::newRow("section in other letter case") << plain << "MOTOR" << "volt" << true << "3";
        QTest::newRow("key in other letter case") << plain << "Motor" << "TyPe" << true << "12";
        QTest::newRow("names in upper case in the file")
            << QByteArray("[MOTOR]\r\nVOLT=5\r\n") << "motor" << "volt" << true << "5";
        QTest::newRow("missing key") << plain << "motor" << "starter" << true << "-7";
        QTest::newRow("missing section") << plain << "tank" << "type" << true << "-7";
        // The empty bytes are not used as file content: reads() sees this tag and takes newPath(),
        // so no file exists at all.
        QTest::newRow("missing file") << QByteArray() << "motor" << "volt" << true << "-7";
        QTest::newRow("LF only") << QByteArray("[a]\nk=4\n") << "a" << "k" << true << "4";
        QTest::newRow("no line end at the end") << QByteArray("[a]\r\nk=4") << "a" << "k" << true << "4";
        QTest::newRow("blanks around name and value")
            << QByteArray("  [ a ]  \r\n  k  =  \t42 \t\r\n") << "a" << "k" << true << "42";
        QTest::newRow("negative") << QByteArray("[a]\r\nk=-15\r\n") << "a" << "k" << true << "-15";
        QTest::newRow("plus sign") << QByteArray("[a]\r\nk=+15\r\n") << "a" << "k" << true << "15";
        QTest::newRow("leading zeros") << QByteArray("[a]\r\nk=007\r\n") << "a" << "k" << true << "7";
        QTest::newRow("hex 0x") << QByteArray("[a]\r\nk=0x1F\r\n") << "a" << "k" << true << "31";
        QTest::newRow("hex 0X") << QByteArray("[a]\r\nk=0X1f\r\n") << "a" << "k" << true << "31";
        QTest::newRow("hex $") << QByteArray("[a]\r\nk=$ff\r\n") << "a" << "k" << true << "255";
        QTest::newRow("negative hex") << QByteArray("[a]\r\nk=-$10\r\n") << "a" << "k" << true << "-16";
        // Eight hex digits are taken as a 32-bit pattern and read as signed, so FFFFFFFF gives -1.
        // The next row needs 33 bits and yields the default instead.
        QTest::newRow("hex 32-bit pattern") << QByteArray("[a]\r\nk=$FFFFFFFF\r\n") << "a" << "k" << true << "-1";
        QTest::newRow("hex beyond 32 bits") << QByteArray("[a]\r\nk=0x100000000\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("largest") << QByteArray("[a]\r\nk=2147483647\r\n") << "a" << "k" << true << "2147483647";
        QTest::newRow("smallest") << QByteArray("[a]\r\nk=-2147483648\r\n") << "a" << "k" << true << "-2147483648";
        // One past the int maximum of 2147483647; the row below is one past the minimum, and both
        // give the default rather than a wrapped value.
        QTest::newRow("above range") << QByteArray("[a]\r\nk=2147483648\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("below range") << QByteArray("[a]\r\nk=-2147483649\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("far out of range") << QByteArray("[a]\r\nk=99999999999999999999999\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("empty value") << QByteArray("[a]\r\nk=\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("blanks only") << QByteArray("[a]\r\nk=   \r\n") << "a" << "k" << true << "-7";
        QTest::newRow("prefix only") << QByteArray("[a]\r\nk=0x\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("sign only") << QByteArray("[a]\r\nk=-\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("number and text") << QByteArray("[a]\r\nk=12abc\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("blank inside") << QByteArray("[a]\r\nk=1 2\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("decimal fraction") << QByteArray("[a]\r\nk=1.5\r\n") << "a" << "k" << true << "-7";
        // Key lookup ignores case, so "K" repeats "k", and the first line wins.
        QTest::newRow("first of two equal keys") << QByteArray("[a]\r\nk=1\r\nK=2\r\n") << "a" << "k" << true << "1";
        QTest::newRow("first of two equal sections") << QByteArray("[a]\r\nk=1\r\n[A]\r\nk=2\r\n") << "a" << "k" << true << "1";
        // A key above every header belongs to no section and is not found under [a].
        QTest::newRow("key before any section") << QByteArray("k=1\r\n[a]\r\n") << "a" << "k" << true << "-7";
        QTest::newRow("text") << QByteArray("[v]\r\nvv1= 24 V DC \r\n") << "v" << "vv1" << false << "24 V DC";
        QTest::newRow("empty text") << QByteArray("[v]\r\nvv1=\r\n") << "v" << "vv1" << false << "";
        QTest::newRow("missing text") << QByteArray("[v]\r\n") << "v" << "vv1" << false << "<none>";
        QTest::newRow("Windows-1251 text")
            << (QByteArray("[v]\r\nvv1=") + cp1251("220 В пост.") + "\r\n") << "v" << "vv1" << false
            << QString::fromUtf8("220 В пост.");
        QTest::newRow("Windows-1251 names")
            << (cp1251("[Бак]\r\nТип=9\r\n")) << QString::fromUtf8("бАК") << QString::fromUtf8("тип") << true << "9";
        QTest::newRow("equals sign in the value") << QByteArray("[v]\r\nvv1=a=b\r\n") << "v" << "vv1" << false << "a=b";
        // The explicit length of 17 keeps the embedded zero bytes, which the const char*
        // constructor alone would stop at.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff[\x01]=\x00\r\n[a\x00]\n\x80=\x90", 17)
                                         << "a" << "k" << true << "-7";
        // A header with no closing bracket still names section "a".
        QTest::newRow("header without closing bracket") << QByteArray("[a\r\nk=3\r\n") << "a" << "k" << true << "3";

        // As Windows' private-profile functions read what its tools write:
        // a carriage return alone ends a line, and one pair of matching
        // quotes around a value is not part of it.
        const QByteArray crOnly = "[motor]\rvolt=3\rtype=12\r\r[pump]\rgr=\"2\"\rname='Насос'\r";
        QTest::newRow("CR only: first section") << crOnly << "motor" << "type" << true << "12";
        QTest::newRow("CR only: section after a blank line") << crOnly << "pump" << "gr" << true << "2";
        QTest::newRow("CR only: no line end at the end") << QByteArray("[a]\rk=4") << "a" << "k" << true << "4";
        QTest::newRow("CR only: text") << QByteArray("[v]\rvv1=24 V\rvv2=x\r") << "v" << "vv1" << false << "24 V";
        QTest::newRow("line ends mixed") << QByteArray("[a]\r\nx=1\ry=2\nk=5\r\n") << "a" << "k" << true << "5";
        QTest::newRow("CR LF is one line end") << QByteArray("[a]\r\n\r\nk=6\r\n") << "a" << "k" << true << "6";
        QTest::newRow("double quotes") << QByteArray("[v]\r\nvv1=\"24 V DC\"\r\n") << "v" << "vv1" << false << "24 V DC";
        QTest::newRow("single quotes") << QByteArray("[v]\r\nvv1='24 V DC'\r\n") << "v" << "vv1" << false << "24 V DC";
        QTest::newRow("blanks inside quotes kept")
            << QByteArray("[v]\r\nvv1 = \" 24 V \" \r\n") << "v" << "vv1" << false << " 24 V ";
        QTest::newRow("empty quotes") << QByteArray("[v]\r\nvv1=\"\"\r\n") << "v" << "vv1" << false << "";
        // Only the outermost matching pair is removed, so ""a"" reads as "a" with its inner
        // quotes.
        QTest::newRow("only one pair") << QByteArray("[v]\r\nvv1=\"\"a\"\"\r\n") << "v" << "vv1" << false << "\"a\"";
        QTest::newRow("quotes that do not match") << QByteArray("[v]\r\nvv1=\"a'\r\n") << "v" << "vv1" << false << "\"a'";
        QTest::newRow("a quote at one end") << QByteArray("[v]\r\nvv1=\"a\r\n") << "v" << "vv1" << false << "\"a";
        QTest::newRow("a lone quote") << QByteArray("[v]\r\nvv1=\"\r\n") << "v" << "vv1" << false << "\"";
        QTest::newRow("quotes inside") << QByteArray("[v]\r\nvv1=a \"b\" c\r\n") << "v" << "vv1" << false << "a \"b\" c";
        QTest::newRow("quoted number") << QByteArray("[a]\r\nk=\"42\"\r\n") << "a" << "k" << true << "42";
        QTest::newRow("quoted hexadecimal") << QByteArray("[a]\r\nk='$1F'\r\n") << "a" << "k" << true << "31";
        QTest::newRow("quoted Windows-1251 text")
            << (QByteArray("[v]\rvv1=\"") + cp1251("220 В пост.") + "\"\r") << "v" << "vv1" << false
            << QString::fromUtf8("220 В пост.");
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, asInteger);
        QFETCH(QString, expected);

        // The data tag, not the bytes, decides between a missing file and a file with the given
        // content.
        const QString path = QTest::currentDataTag() == QLatin1String("missing file") ? m_files.newPath() : m_files.fileWith(file);
        const IniFile ini(path);
        if (asInteger)
            QCOMPARE(QString::number(ini.readInteger(section, key, -7)), expected);
        else
            QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), expected);
    }

    void listsSectionsAndKeysOnce()
    {
        // "x=1" sits before any header and is not listed. The second [MOTOR] and the VOLT line
        // repeat earlier names, so each name is listed once in the spelling seen first. "more"
        // falls under the repeated header and is not a key of motor.
        const IniFile ini(m_files.fileWith("x=1\r\n[Motor]\r\nvolt=1\r\nVOLT=2\r\ntype=3\r\n\r\n[pump]\r\n[MOTOR]\r\nmore=1\r\n"));
        QCOMPARE(ini.sections(), QStringList({"Motor", "pump"}));
        QCOMPARE(ini.keys("motor"), QStringList({"volt", "type"}));
        QVERIFY(ini.hasSection("PUMP"));
        QVERIFY(!ini.hasSection("tank"));
        QVERIFY(ini.hasKey("motor", "Type"));
        QVERIFY(!ini.hasKey("motor", "more"));
    }

    void updatesKeyByKeyKeepingEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // Only the matched line changes. It is rewritten as key=value with the surrounding blanks
        // dropped, but it keeps the file's "TYPE" spelling.
        QTest::newRow("replace a value, keep the key's spelling and every other line")
            << QByteArray("; note\r\n[Motor]\r\n  TYPE = 5\r\nodd line\r\nx=1\r\n\r\n[other]\r\nk=v\r\n")
            << QByteArray("; note\r\n[Motor]\r\nTYPE=12\r\nodd line\r\nx=1\r\n\r\n[other]\r\nk=v\r\n");
        // The new key is inserted after volt=1, so the two blank lines still separate the section
        // from [other].
        QTest::newRow("a new key goes after the section's last entry, before its blank lines")
            << QByteArray("[motor]\r\nvolt=1\r\n\r\n\r\n[other]\r\nk=v\r\n")
            << QByteArray("[motor]\r\nvolt=1\r\ntype=12\r\n\r\n\r\n[other]\r\nk=v\r\n");
        QTest::newRow("a new section goes at the end, with no blank line")
            << QByteArray("[other]\r\nk=v\r\n")
            << QByteArray("[other]\r\nk=v\r\n[motor]\r\ntype=12\r\n");
        // Saving normalises every line end to CRLF, including on untouched lines, while the quotes
        // around "v" stay as bytes.
        QTest::newRow("CR file written with CRLF, quotes kept")
            << QByteArray("[other]\rk=\"v\"\r[motor]\rtype=1\r")
            << QByteArray("[other]\r\nk=\"v\"\r\n[motor]\r\ntype=12\r\n");
        QTest::newRow("LF file written with CRLF")
            << QByteArray("[other]\nk=v\n[motor]\ntype=1\n")
            << QByteArray("[other]\r\nk=v\r\n[motor]\r\ntype=12\r\n");
        // The lengths are given because of the zero byte. The result is one byte longer only
        // because "1" became "12".
        QTest::newRow("bytes of other lines kept as they are")
            << QByteArray("[other]\r\nk=\x98\xff\x00z\r\n[motor]\r\ntype=1\r\n", 34)
            << QByteArray("[other]\r\nk=\x98\xff\x00z\r\n[motor]\r\ntype=12\r\n", 35);
        QTest::newRow("missing file")
            << QByteArray()
            << QByteArray("[motor]\r\ntype=12\r\n");
    }

    void updatesKeyByKeyKeepingEveryOtherLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = before.isEmpty() ? m_files.newPath() : m_files.fileWith(before);
        IniFile ini(path);
        // Only the in-memory copy changes here; the file is written by save().
        ini.writeInteger("motor", "type", 12);
        ini.save();
        QCOMPARE(test::bytesOf(path), after);
    }

    void roundTripsWindows1251WithCrlf()
    {
        const QString path = m_files.newPath();
        const QString volt = QString::fromUtf8("24 В пост. тока «Ёж»");
        {
            IniFile ini(path);
            ini.writeInteger("v", "count", 1);
            ini.writeString("v", "vv1", volt);
            ini.writeInteger("v", "vk1", -3);
            ini.save();
        }
        const QByteArray expected = "[v]\r\ncount=1\r\nvv1=" + cp1251("24 В пост. тока «Ёж»") + "\r\nvk1=-3\r\n";
        QCOMPARE(test::bytesOf(path), expected);
        QVERIFY(!test::bytesOf(path).contains("\xd0"));  // no UTF-8 lead byte of Cyrillic: "В" is 0xC2 alone
        const IniFile again(path);
        // The section and key are in upper case here, so this also checks case-insensitive lookup
        // on Windows-1251 content read back.
        QCOMPARE(again.readString("V", "VV1"), volt);
        QCOMPARE(again.readInteger("v", "vk1"), -3);

        // Writing the value it already holds again must reproduce exactly the same bytes.
        IniFile rewritten(path);
        rewritten.writeString("v", "vv1", volt);
        rewritten.save();
        QCOMPARE(test::bytesOf(path), expected);
    }

    void keepsAValueOnOneLine()
    {
        const QString path = m_files.newPath();
        IniFile ini(path);
        // Each CR or LF inside the value becomes one space, so "\r\n" turns into two spaces and
        // the value stays on a single line.
        ini.writeString("v", "vv1", "a\r\nb\nc");
        ini.writeInteger("v", "vk1", 1);
        ini.save();
        QCOMPARE(test::bytesOf(path), QByteArray("[v]\r\nvv1=a  b c\r\nvk1=1\r\n"));
        // Written as Windows writes it; read as Windows reads it.
        ini.writeString("v", "vv1", "\"quoted\" text");
        ini.save();
        // The value starts with a quote but ends with "t". It is not an enclosing pair, so nothing
        // is stripped on reading.
        QCOMPARE(IniFile(path).readString("v", "vv1"), QStringLiteral("\"quoted\" text"));
    }

    void refusesAFileThatMayNotBeWritten_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("path below a regular file") << "below a file";
        QTest::newRow("a folder of that name") << "folder";
    }

    void refusesAFileThatMayNotBeWritten()
    {
        QFETCH(QString, how);
        const QByteArray old = "[motor]\r\ntype=5\r\n";
        QString path = m_files.fileWith(old);
        if (how == "read-only") {
            // Clearing all write bits makes save() fail. The test then checks that the old bytes
            // and permissions remain.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        } else if (how == "below a file") {
            // The parent of this path is a regular file, so nothing can be created at this path.
            path += QStringLiteral("/inner.hpk");
        } else {
            // A directory takes the file's name, so the path exists but is not a writable file.
            path = m_files.newPath(QStringLiteral("folder%1"));
            QVERIFY(QDir().mkdir(path));
        }

        IniFile ini(path);
        ini.writeInteger("motor", "type", 12);
        try {
            ini.save();
            QFAIL("saved a file that may not be written");
        } catch (const UserError &error) {
            // The message carries the absolute path, even when the path was built relative.
            QCOMPARE(error.message(), QStringLiteral("Unable to write to %1").arg(QFileInfo(path).absoluteFilePath()));
        }
        if (how == "read-only") {
            QCOMPARE(test::bytesOf(path), old);
            // A failed save must not restore write permission to the owner.
            QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
        }
        QCOMPARE(QDir(m_files.folder()).entryList(QStringList("*.ini.*")), QStringList());  // no temporary left behind
    }

    void writesNothingWhenNothingChanged()
    {
        const QString path = m_files.fileWith("[motor]\ntype=12\n");
        IniFile ini(path);
        // The key matches in other letter case with an equal value, so nothing changes. The file
        // keeps its LF line ends, which a real save would have turned into CRLF.
        ini.writeInteger("MOTOR", "TYPE", 12);
        ini.save();
        QCOMPARE(test::bytesOf(path), QByteArray("[motor]\ntype=12\n"));

        const QString missing = m_files.newPath();
        IniFile empty(missing);
        // An IniFile with no writes must not create its missing file on save().
        empty.save();
        QVERIFY(!QFile::exists(missing));
    }

    void survivesLongLinesAndRandomBytes()
    {
        // The 3 MiB run of '7' overflows int, so k falls back to -1. The 1 MiB line of '[' follows
        // m, which must still parse as the int maximum.
        QByteArray longLine = "[a]\r\nk=" + QByteArray(3 * 1024 * 1024, '7') + "\r\nm=$7fffffff\r\n" + QByteArray(1024 * 1024, '[') + "\r\n";
        const IniFile big(m_files.fileWith(longLine));
        QCOMPARE(big.readInteger("a", "k", -1), -1);
        QCOMPARE(big.readInteger("a", "m"), 2147483647);

        // A fixed seed makes every round reproducible when one fails.
        QRandomGenerator random(20261212);
        for (int round = 0; round < 200; ++round) {
            // Each round's file holds between 0 and 3999 bytes.
            QByteArray bytes(int(random.bounded(4000)), Qt::Uninitialized);
            for (char &byte : bytes) {
                const int pick = int(random.bounded(10));
                // Picks 0–3 (four in ten) give line ends, '=' and brackets. This makes headers and
                // key lines common among the random bytes.
                byte = pick == 0 ? '\n' : pick == 1 ? '=' : pick == 2 ? '[' : pick == 3 ? ']' : char(random.bounded(256));
            }
            IniFile ini(m_files.fileWith(bytes));
            for (const QString &section : ini.sections()) {
                for (const QString &key : ini.keys(section)) {
                    // The results are ignored; every listed key must be readable as a number and
                    // as text without crashing.
                    ini.readInteger(section, key);
                    ini.readString(section, key);
                }
            }
            ini.writeInteger("a", "k", round);
            ini.save();
            // After a write and save over any garbage, a fresh read of [a] k must give back
            // exactly the round number.
            QCOMPARE(IniFile(ini.filePath()).readInteger("a", "k", -1), round);
        }
    }
};

// Builds a main with no GUI for this test class. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
