#pragma once

#include "specification/report/reportlayout.h"
#include "specification/report/reportsheet.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace kvartson::report {

// Every export writes beside its target and replaces the target only when the
// new file is complete: a failure throws ReportError and leaves the old file
// as it was.

// The program's name as author and creator of the files it writes.
QString producerName();

// Runs write on a temporary name beside path and puts the file in place only
// when write returned; write throws ReportError to give up. For writers that
// write only by a file's name.
void writeFileReplacing(const QString &path, const std::function<void(const QString &temporary)> &write);

void exportPdf(const PreparedReport &report, const QString &path);
// One JPEG per page at print resolution: the first page to path, the next
// ones to "<name>-2.jpg", "<name>-3.jpg" … All pages are written before any
// is put in place, and the pages of an earlier, longer set of the same name
// are removed, so that "<name>*.jpg" is always one report. Pages larger than
// a JPEG can hold are refused before anything is written. Returns the files
// written.
QStringList exportJpeg(const PreparedReport &report, const QString &path, int dotsPerInch = 300);
QStringList jpegPageFiles(const QString &path, int pages);
// The page files of an earlier set beyond the given number of pages, which a
// new set of that many pages removes.
QStringList staleJpegPageFiles(const QString &path, int pages);
// A report opened from its file goes to a spreadsheet as ReportSheet::of it
// makes it; a template and lines as ReportSheet::of(template, lines).
void exportXlsx(const PreparedReport &report, const QString &path);
void exportRtf(const PreparedReport &report, const QString &path);
void savePrepared(const PreparedReport &report, const QString &path);
// Refuses a file larger than any prepared report before reading it.
PreparedReport openPrepared(const QString &path);

// The writers behind the exports, onto any device. A write the device refuses
// throws ReportError naming fileName; what was written is then to be thrown
// away (the exports write through a QSaveFile, which does so).
void writePdf(const PreparedReport &report, QIODevice &device, const QString &fileName);
void writeRtf(const PreparedReport &report, QIODevice &device, const QString &fileName);
void writePrepared(const PreparedReport &report, QIODevice &device, const QString &fileName);

} // namespace kvartson::report
