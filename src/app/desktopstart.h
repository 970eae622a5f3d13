#pragma once

#include "catalogue/cataloguelocation.h"

#include <QString>

namespace kvartson {

// `kvartson --desktop`, as the menu entry starts the program: a menu gives no
// useful current directory, so the working directory is the user's own data
// folder, set up on the first start from the demo working directory that is
// installed beside the program. Nothing here needs a widget: the first-start
// dialog asks, these functions do it. Setting up never writes over a file
// that is already there, and the file that marks the folder as set up (the
// catalogue, or the server's settings) comes last, so that a set-up that
// failed half way is offered again at the next start with nothing lost.
namespace desktopstart {

// $XDG_DATA_HOME/kvartson, usually ~/.local/share/kvartson.
QString workingDirectory();

// The demo working directory installed with the program:
// <executable's folder>/../share/kvartson/demo, or the build tree's demo
// beside the program's build folder. Empty when neither is there.
QString demoDirectory(const QString &executableFolder);

// Whether the folder holds a catalogue file or names a server.
bool isSetUp(const QString &workingDirectory);

// The whole demo copied, so that the user's changes stay theirs. Throws
// UserError naming the file that could not be copied.
void copyDemo(const QString &demo, const QString &workingDirectory);

// Connects to the server's catalogue as the program would and lets go again.
// Throws UserError with the server's message.
void checkServer(const CatalogueLocation &server);

// Data/catalogue.ini naming the server, with the dimension tables, pictures
// and report template copied from the demo. Throws UserError.
void setUpForServer(const QString &demo, const QString &workingDirectory, const CatalogueLocation &server);

} // namespace desktopstart
} // namespace kvartson
