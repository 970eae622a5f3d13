#pragma once

#include <QString>

#include <functional>

class QDialog;

namespace kvartson::test {

class ProgramFixture;

// Group 7 ("GroupBox8"), the subplate and valve rows, worked as a user works
// it: a button of the group opens its dialog (f_userplate or f_uservalve),
// the user picks from the dialog's lists, types the quantity and presses "ОК".

// Clicks the group's button and runs the steps while its dialog is open; a
// dialog the steps leave open is cancelled, so a failure never hangs. Fails
// when the dialog did not open or stayed open.
void withRowDialog(const ProgramFixture &program, const char *button, const QString &dialogName,
                   const std::function<void(QDialog *)> &steps);
void withRowDialog(const ProgramFixture &program, const char *button, QDialog *dialog,
                   const std::function<void(QDialog *)> &steps);

// Adds a subplate row ("SpeedButton1") with its quantity (one piece unless
// told; ОК takes no row without a quantity).
void addPlate(const ProgramFixture &program, const QString &plate, const QString &quantity = QStringLiteral("1"));
// Adds a valve row ("SpeedButton5"): maker, voltage, valve and quantity.
void addValve(const ProgramFixture &program, const QString &maker, const QString &voltage, const QString &valve,
              const QString &quantity = QStringLiteral("1"));

// Steps inside either dialog.
void typeQuantity(QDialog *dialog, const QString &text);
void clickOk(QDialog *dialog);
void clickCancel(QDialog *dialog);

} // namespace kvartson::test
