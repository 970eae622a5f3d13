#pragma once

class QDialog;
class QString;

namespace kvartson {

class MainWindow;

// Joins the windows that follow the main window to the commands that open
// them. Each is made when the user first opens it, hidden, as a child of the
// main window so that it is centred on it, and kept until the program ends:
// most sessions never open the editor or a dialog, and making them all at
// start cost a sixth of the start-up's time and a mebibyte of memory.
void joinDialogs(MainWindow *main);

// The window with that objectName (f_edit, f_userplate, f_report,
// f_uservalve, f_drow, f_ad, f_circuit), made now as its command would make
// it if it has not been opened yet; any other dialog of the main window by
// its name; null when there is none.
QDialog *dialog(MainWindow *main, const QString &objectName);

} // namespace kvartson
