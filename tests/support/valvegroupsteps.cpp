/*
 * Works group 7's plate and valve rows through their dialogs: withRowDialog clicks a button of the
 * group, runs the given steps on the dialog it opens and checks that the dialog ended up hidden.
 * addPlate and addValve supply steps that pick list entries, type a quantity and press OK.
 */
#include "support/valvegroupsteps.h"

#include "catalogue/lookuplist.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/userinput.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kvartson::test {

namespace {

LookupList *listOf(QDialog *dialog, const char *name)
{
    return dialog->findChild<LookupList *>(QLatin1String(name));
}

} // namespace

void withRowDialog(const ProgramFixture &program, const char *button, const QString &dialogName,
                   const std::function<void(QDialog *)> &steps)
{
    // The group's own button: the dialogs reuse some of its names.
    auto *group = program.find<QGroupBox>(QStringLiteral("GroupBox8"));
    QVERIFY(group);
    // Registered before the click, so the steps run on the dialog the click opens; seen()
    // afterwards tells whether it appeared.
    const auto shown = onModal<QDialog>(steps, {.objectName = dialogName});
    QTest::mouseClick(group->findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
    QVERIFY2(shown.seen(), button);
    auto *dialog = program.window<QDialog>(dialogName);
    QVERIFY2(dialog, qPrintable(dialogName));
    // The steps must have closed the dialog; one still visible fails the case.
    QVERIFY(!dialog->isVisible());
}

void withRowDialog(const ProgramFixture &program, const char *button, QDialog *dialog,
                   const std::function<void(QDialog *)> &steps)
{
    QVERIFY(dialog);
    // Goes by the dialog's objectName, so the named overload does all the work.
    withRowDialog(program, button, dialog->objectName(), steps);
}

void addPlate(const ProgramFixture &program, const QString &plate, const QString &quantity)
{
    withRowDialog(program, "SpeedButton1", QStringLiteral("f_userplate"), [&](QDialog *dialog) {
        pick(listOf(dialog, "DBLookupComboboxEh2"), plate);
        // An empty quantity leaves the field as the dialog set it.
        if (!quantity.isEmpty())
            typeQuantity(dialog, quantity);
        clickOk(dialog);
    });
}

void addValve(const ProgramFixture &program, const QString &maker, const QString &voltage, const QString &valve,
              const QString &quantity)
{
    withRowDialog(program, "SpeedButton5", QStringLiteral("f_uservalve"), [&](QDialog *dialog) {
        pick(listOf(dialog, "DBLookupComboboxEh2"), maker);
        pick(listOf(dialog, "DBLookupComboboxEh1"), voltage);
        pick(listOf(dialog, "DBLookupComboboxEh3"), valve);
        if (!quantity.isEmpty())
            typeQuantity(dialog, quantity);
        clickOk(dialog);
    });
}

void typeQuantity(QDialog *dialog, const QString &text)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("DBEditEh1"));
    // Focused first, as a user's click into the field would be, before the keys arrive.
    field->setFocus();
    typeText(field, text);
}

void clickOk(QDialog *dialog)
{
    // Inside the dialog SpeedButton1 is OK, while in the group the same name is the plate button;
    // each lookup is scoped to its own parent.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
}

void clickCancel(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
}

} // namespace kvartson::test
