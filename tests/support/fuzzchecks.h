#pragma once

#include <QByteArray>
#include <QString>

namespace kvartson::fuzz {

// What must hold for every file reader on any input, as one function per
// reader from the input's bytes to a fault: an empty text when all is well,
// otherwise what went wrong. The libFuzzer targets (tests/fuzz/) run them on
// generated inputs; tests/fuzz/tst_fuzzinputs.cpp runs them on every seed and
// every input the fuzzers ever found, so a fixed fault stays fixed.
//
// A reader may refuse an input only with UserError, whose text the user sees;
// any other exception escaping it is a fault.

// The INI file: reading every section and key of any bytes works, and writing
// one key changes that key and nothing else that reads back.
QString checkIniFile(const QByteArray &bytes);

// Configuration files: a configuration read from any bytes, written to a new
// file and over the file it came from, reads back as the same value.
QString checkConfigurationFile(const QByteArray &bytes);

// Numbers: text that reads as a number, shown, read back and shown again
// gives the same text; under the Russian and the C locale.
QString checkNumbers(const QByteArray &bytes);

// The report template: any bytes are read as a template or refused with the
// user's message; a template read, written and read again is the same
// template, and writing it again gives the same bytes.
QString checkReportTemplate(const QByteArray &bytes);

// Saved prepared reports: any bytes open as a report or are refused with the
// user's message; a report opened, saved and opened again is the same report.
QString checkPreparedReport(const QByteArray &bytes);

} // namespace kvartson::fuzz
