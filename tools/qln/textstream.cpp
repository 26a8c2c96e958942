/*
 * Serves bytes of a text by offset from a window in memory that starts at base_ and ends before
 * end_. From answers out of the window where it can; otherwise Fill slides the window forward and
 * reads more of the file.
 */
#include "textstream.h"

#include <algorithm>
#include <cstring>

namespace qln {

namespace {

// The piece read at once.
constexpr std::size_t Piece = std::size_t{1} << 20;

} // namespace

TextStream::TextStream(const std::string& path)
    : file_(std::make_unique<platform::OpenFile>(path, platform::OpenFile::Mode::Read)) {}

// With ended_ set from the start, From never tries to read: the whole text is the window.
TextStream::TextStream(std::string_view text)
    : data_(text.data()), end_(text.size()), ended_(true) {}

std::string_view TextStream::From(uint64_t at, std::size_t n) {
    if (at + n > end_ && !ended_)
        Fill(at, n);
    if (at >= end_)
        return std::string_view();
    return std::string_view(data_ + (at - base_), static_cast<std::size_t>(end_ - at));
}

bool TextStream::Fill(uint64_t at, std::size_t n) {
    if (ended_ || !file_)
        return at < end_;
    // What lies before at is done with.
    const uint64_t keep = std::min(at, end_);
    // With 1048576 bytes held from offset 0 and 256 asked for at 1048500, the last 76 move to the
    // front and the read asks for 1048500 more.
    const std::size_t kept = static_cast<std::size_t>(end_ - keep);
    std::memmove(buffer_.data(), buffer_.data() + (keep - base_), kept);
    base_ = keep;
    const std::size_t wanted = static_cast<std::size_t>(at + n - base_);
    if (buffer_.size() < std::max(wanted, Piece))
        buffer_.resize(std::max(wanted, Piece));
    // One read fills the buffer, or ends at the end of the file.
    const std::size_t ask = buffer_.size() - kept;
    const std::size_t got = file_->ReadSomeAt(base_ + kept, buffer_.data() + kept, ask);
    if (got < ask)
        ended_ = true;
    const std::size_t held = kept + got;
    // Set after the resize, which may have moved the buffer.
    data_ = buffer_.data();
    end_ = base_ + held;
    return at < end_;
}

} // namespace qln
