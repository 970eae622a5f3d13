/*
 * A libFuzzer entry that copies each input into a QByteArray for the prepared-report check and
 * aborts on any fault it reports.
 */
#include "fuzztarget.h"
#include "support/fuzzchecks.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    return failOn(kvartson::fuzz::checkPreparedReport(bytes));
}
