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
    if (!failure_.empty())
        return -1;
    gathered_.append(data, static_cast<std::size_t>(n));
    if (gathered_.size() >= WriteBytes)
        Flush();
    return failure_.empty() ? n : -1;
}

void PdfDevice::Flush() {
    try {
        out_.Write(gathered_);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    gathered_.clear();
}

void PdfDevice::Finish() {
    if (failure_.empty() && !gathered_.empty())
        Flush();
    if (!failure_.empty())
        throw platform::FileError(failure_);
}

} // namespace qln
