#pragma once

class QWidget;

// What the start-up measures' children share: the process ends at the
// window's first paint, after writing to its standard output how many shared
// libraries it has mapped then ("libraries N"), so that the parent reads the
// count beside the time and the peak memory it takes from the child's end.
// Returns what the child's main() returns (QApplication::exec()).
int runToFirstPaint(QWidget *window);

// Distinct shared objects mapped into this process, from /proc/self/maps.
int mappedLibraryCount();
