/*
 * Holds bytes in memory until at least 1 MiB is gathered, then writes them in one call; after a
 * failed write, further data is refused until Finish rethrows the exception.
 */
#include "print/pdfdevice.h"

#include <exception>

namespace qln {

namespace {

constexpr std::size_t WriteBytes = 1u << 20;

} // namespace

PdfDevice::PdfDevice(platform::FileReplacement& out) : out_(out) {
    gathered_.reserve(WriteBytes);
}

qint64 PdfDevice::readData(char*, qint64) {
    return -1;
}

qint64 PdfDevice::writeData(const char* data, qint64 n) {
    if (failure_)
        return -1;
    gathered_.append(data, static_cast<std::size_t>(n));
    if (gathered_.size() >= WriteBytes)
        Flush();
    return failure_ ? -1 : n;
}

void PdfDevice::Flush() {
    try {
        out_.Write(gathered_);
    } catch (const std::exception&) {
        failure_ = std::current_exception();
    }
    // Emptied after a failure too: writeData then returns before gathering more, so no later write
    // can replace the kept exception.
    gathered_.clear();
}

void PdfDevice::Finish() {
    if (!failure_ && !gathered_.empty())
        Flush();
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace qln
