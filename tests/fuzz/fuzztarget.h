#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A check's fault ends the run as a crash, so that libFuzzer saves the input.
inline int failOn(const QString &fault)
{
    if (fault.isEmpty())
        return 0;
    std::fprintf(stderr, "FAULT: %s\n", fault.toLocal8Bit().constData());
    std::abort();
}
