#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/lookuplist.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testserver.h"
#include "support/testfiles.h"
#include "support/userinput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

// "Файл" → "Сохранить" and "Открыть" as a user meets them: the dialogs, the
// name written, and the files refused without touching the page.
class ConfigurationCommandsTest : public ProgramTest
{
    Q_OBJECT

public:
    ConfigurationCommandsTest() : ProgramTest({}, Start::AsShown) {}

private:

    QString path(const QString &name) const { return QDir(fixture->workingDirectory()).filePath(name); }

    // Runs the menu command and, once its dialog is up, hands the dialog to
    // the user's part.
    void runWithDialog(const char *action, const std::function<void(QFileDialog *)> &user)
    {
        const auto dialog = onModal<QFileDialog>(user);
        fixture->find<QAction>(QLatin1String(action))->trigger();
        QVERIFY(dialog.seen());
    }

private slots:
    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    void dialogsOfferTheOneFilterAndRememberNoName_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<bool>("saving");
        QTest::newRow("save") << "N22" << "SaveDialog1" << true;
        QTest::newRow("open") << "N21" << "OpenDialog1" << false;
    }

    void dialogsOfferTheOneFilterAndRememberNoName()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialogName);
        QFETCH(bool, saving);
        QVERIFY(fixture->find<QAction>(action)->isEnabled());
        for (int time = 0; time < 2; ++time) {
            runWithDialog(action.toLatin1(), [&](QFileDialog *dialog) {
                QCOMPARE(dialog->objectName(), dialogName);
                QCOMPARE(dialog->nameFilters(), QStringList(QStringLiteral("Кварцон Велтарис *.hpk (*.hpk)")));
                QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
                QVERIFY(dialog->isSizeGripEnabled());
                QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
                QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
                QCOMPARE(dialog->defaultSuffix(), saving ? QStringLiteral("hpk") : QString());
                QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
                // No name is remembered from the first time.
                QCOMPARE(dialog->selectedFiles().value(0), dialog->directory().absolutePath());
                if (time == 0) {
                    dialog->selectFile(path("first"));
                    dialog->reject();
                }
            });
        }
        QVERIFY(QDir(fixture->workingDirectory()).entryList({"*.hpk"}).isEmpty());
    }

    void savingAppendsTheExtensionOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "unit" << "unit.hpk";
        QTest::newRow("extension") << "unit.hpk" << "unit.hpk";
        QTest::newRow("extension in upper case") << "UNIT.HPK" << "UNIT.HPK";
    }

    void savingAppendsTheExtensionOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        runWithDialog("N22", [&](QFileDialog *dialog) {
            typeFileName(dialog, path(typed));
        });
        QCOMPARE(QDir(fixture->workingDirectory()).entryList({"*.hpk", "*.HPK", "*.hpk.hpk"}), QStringList(written));
        QVERIFY(bytesOf(path(written)).startsWith("[motor]\r\nvolt="));
    }

    void overwritingAnExistingFileAsksFirst()
    {
        const QByteArray old = "[notes]\r\nkept=1\r\n";
        QFile file(path("unit.hpk"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString question;
            runWithDialog("N22", [&](QFileDialog *dialog) {
                const auto box = onModal<QMessageBox>([&](QMessageBox *box) {
                    question = box->text();
                    box->button(answer)->click();
                });
                typeFileName(dialog, path("unit"));
                QVERIFY(box.seen());
            });
            QVERIFY(question.contains(QStringLiteral("unit.hpk")));
            if (answer == QMessageBox::No)
                QCOMPARE(bytesOf(path("unit.hpk")), old);
        }
        // Key by key: the old lines are still there, the configuration after them.
        QVERIFY(bytesOf(path("unit.hpk")).startsWith(old + "[motor]\r\nvolt="));
    }

    void aReadOnlyFileIsRefusedAndKept()
    {
        const QByteArray old = "[motor]\r\nvolt=1\r\n";
        QFile file(path("locked.hpk"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        QVERIFY(QFile::setPermissions(path("locked.hpk"), QFileDevice::ReadOwner));
        QVERIFY_THROWS_EXCEPTION(std::exception, fixture->main()->configurationCommands()->saveAs(path("locked")));
        QCOMPARE(bytesOf(path("locked.hpk")), old);
    }

    void aMissingOrForeignFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Файл %1 не найден.");
        QTest::newRow("not a configuration") << QByteArray("\x89PNG\r\n\x1a\n")
                                             << QStringLiteral("Файл %1 не является файлом конфигурации.");
    }

    void aMissingOrForeignFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString name = path("chosen.hpk");
        if (!content.isEmpty()) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        auto *motorType = fixture->find<LookupList>("DBLookupComboboxEh1");
        const QString before = motorType->text();
        QVERIFY(!before.isEmpty());

        MessageBoxWatcher watcher;
        runWithDialog("N21", [&](QFileDialog *dialog) {
            typeFileName(dialog, name);
        });
        QTRY_COMPARE(watcher.texts(), QStringList(message.arg(name)));
        QCOMPARE(watcher.titles(), QStringList(QStringLiteral("Кварцон")));
        QCOMPARE(motorType->text(), before);
    }
};

QTEST_MAIN(ConfigurationCommandsTest)
#include "tst_configurationcommands.moc"
