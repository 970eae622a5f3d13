#pragma once

#include <QObject>
#include <memory>

class QDialog;

namespace kvartson {

class MainWindow;

// The program's windows: the main window, made at start, and the dialogs it
// shows, each made when it is first opened (see joinDialogs); all are kept
// until the program ends.
class Program
{
public:
    Program();
    // On the catalogue --catalogue names (see CatalogueChoice).
    explicit Program(const QString &catalogueOption);
    ~Program();

    // Creates the windows and shows the main window.
    void start();

    MainWindow *mainWindow() const { return m_main.get(); }
    // One of the dialogs by its objectName, made now if the user has not
    // opened it yet (see dialog()).
    QDialog *window(const char *objectName) const;

private:
    QString m_catalogueOption;
    std::unique_ptr<MainWindow> m_main;
};

// Application-wide set-up shared by the program and its tests: fonts,
// translations, the application name, and the C library's numbers kept in
// the "C" locale.
void setUpApplication();

// `kvartson --desktop`: makes the user's data folder the working directory,
// after the first-start dialog f_firststart has set it up when it is new.
// False when the user cancelled or the folder cannot be used (said in a box).
bool enterDesktopWorkingDirectory();

// The whole program: what main() calls.
int runProgram(int argc, char *argv[]);

} // namespace kvartson
