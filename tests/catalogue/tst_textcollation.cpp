/*
 * Checks that TextCollation tells texts equal or unequal the way a Russian-locale,
 * case-insensitive QCollator does. The table test gives fixed answers for plain cases and asks the
 * collator for the others. It checks equal both ways round and checks that compare returns zero
 * exactly when equal holds. The exhaustive test sets every pair of plain characters against a
 * collator built on the spot, so any difference from the collator fails.
 */
#include "catalogue/textcollation.h"

#include <QCollator>
#include <QTest>

using namespace kvartson;

// The catalogue's comparison of texts: Russian order, letter case ignored.
// Plain texts (the Latin and Russian letters, digits and the keyboard's
// signs) are told equal or not without the collator; every answer must be
// the collator's own.
class TextCollationTest : public QObject
{
    Q_OBJECT

    static bool collatorSaysEqual(const QString &a, const QString &b)
    {
        // A fresh collator on each call is the reference answer, built here and not taken from
        // TextCollation, so the expectations don't rest on the code under test.
        QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator.compare(a, b) == 0;
    }

    static QString plainCharacters()
    {
        QString all;
        // Printable ASCII from space (U+0020) to tilde (U+007E) is 95 characters: Latin letters,
        // digits and keyboard signs.
        for (char16_t c = u' '; c <= u'~'; ++c)
            all += QChar(c);
        // U+0410 to U+044F is the 64 basic Cyrillic capitals and small letters. Ё (U+0401) and ё
        // (U+0451) lie outside that range, so they are appended separately, giving 161 characters
        // and 25,921 pairs.
        for (char16_t c = u'А'; c <= u'я'; ++c)
            all += QChar(c);
        return all + QStringLiteral("Ёё");
    }

private slots:
    void textsCompareAsAUserReadsThem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("letter case") << "Насос НШ-10" << "насос нш-10" << true;
        QTest::newRow("Latin letter case") << "AIR80B4 1,5 kW" << "air80b4 1,5 KW" << true;
        QTest::newRow("yo is not ye") << "Ёмкость" << "Емкость" << false;
        QTest::newRow("Latin C is not Cyrillic С") << "C-100" << "С-100" << false;
        QTest::newRow("one text longer") << "380 В" << "380 В " << false;
        QTest::newRow("a digit differs") << "Бак 40 л" << "Бак 60 л" << false;
        QTest::newRow("empty texts") << "" << "" << true;
        QTest::newRow("empty and not") << "" << "Бак" << false;
        // Beyond the plain letters the collator answers.
        QTest::newRow("German sharp s") << "Straße" << "STRASSE" << collatorSaysEqual("Straße", "STRASSE");
        QTest::newRow("soft hyphen is ignored") << QString::fromUtf16(u"на\u00ADсос") << "насос"
                                                << collatorSaysEqual(QString::fromUtf16(u"на\u00ADсос"), "насос");
        QTest::newRow("accent") << "Café" << "cafe" << false;
        QTest::newRow("diameter sign") << "Ø 12" << "ø 12" << true;
    }

    void textsCompareAsAUserReadsThem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(TextCollation::equal(a, b), equal);
        // Swapping the arguments checks that equality is symmetric.
        QCOMPARE(TextCollation::equal(b, a), equal);
        // compare must agree with equal: zero exactly when the texts are equal.
        QCOMPARE(TextCollation::compare(a, b) == 0, equal);
    }

    // Every pair of plain characters, alone and within a word, is equal or
    // not exactly as the collator says.
    void plainCharactersAgreeWithTheCollator()
    {
        const QString all = plainCharacters();
        for (const QChar x : all) {
            for (const QChar y : all) {
                // Each character sits between letters whose case differs between a and b, so the
                // case folding of its neighbours is tested along with the character itself.
                const QString a = QStringLiteral("ка") + x + QStringLiteral("1");
                const QString b = QStringLiteral("КА") + y + QStringLiteral("1");
                const bool expected = collatorSaysEqual(a, b);
                if (TextCollation::equal(a, b) != expected)
                    QFAIL(qPrintable(QStringLiteral("«%1» and «%2»: the collator says %3")
                                         .arg(a, b, expected ? QStringLiteral("equal") : QStringLiteral("unequal"))));
                // The same pair on its own, with no surrounding letters.
                if (TextCollation::equal(QString(x), QString(y)) != collatorSaysEqual(QString(x), QString(y)))
                    QFAIL(qPrintable(QStringLiteral("«%1» and «%2»").arg(x).arg(y)));
            }
        }
    }
};

// No widgets or painting are needed, so a core application is enough.
QTEST_GUILESS_MAIN(TextCollationTest)
#include "tst_textcollation.moc"
