/*
 * Reads lines from a byte source through one reusable block, and builds text with CR LF endings.
 * ReadLine takes bytes up to a CR and calls Fill whenever the block is used up, so a line may span
 * several blocks. Once a mark or an empty read has ended the input, the source is not called
 * again.
 */
#include "shared/textfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace shared {

namespace {
constexpr char EndOfFileMark = '\x1A';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr std::size_t BlockSize = 64 * 1024;
} // namespace

LineTooLong::LineTooLong(std::size_t lineNumber, std::size_t maxLength)
    : shared::Error(ErrorKind::Corrupt, "line " + std::to_string(lineNumber) + " is longer than " +
                                            std::to_string(maxLength) + " bytes"),
      lineNumber_(lineNumber), maxLength_(maxLength) {}

TextLineReader::TextLineReader(ByteSource source, std::size_t maxLength)
    : source_(std::move(source)), maxLength_(maxLength) {}

// The lambda's own view shrinks with each read; the bytes are not copied up front, so they must
// outlive the reader.
TextLineReader::TextLineReader(std::string_view content)
    : TextLineReader(
          [content](char* data, std::size_t n) mutable {
              const std::size_t got = std::min(n, content.size());
              std::memcpy(data, content.data(), got);
              content.remove_prefix(got);
              return got;
          },
          std::numeric_limits<std::size_t>::max()) {}

// Overwrites the block, so call it only when all bytes up to end_ are consumed.
bool TextLineReader::Fill() {
    pos_ = 0;
    end_ = 0;
    if (ended_)
        return false;
    block_.resize(BlockSize);
    end_ = source_(block_.data(), block_.size());
    // Nothing after the end-of-file mark belongs to the file.
    const char* mark = static_cast<const char*>(std::memchr(block_.data(), EndOfFileMark, end_));
    if (mark) {
        end_ = static_cast<std::size_t>(mark - block_.data());
        ended_ = true;
    } else if (end_ == 0) {
        ended_ = true;
    }
    return end_ > 0;
}

// May read from the source. Callers need it to tell an empty line from the end, as ReadLine
// returns an empty string for both.
bool TextLineReader::AtEnd() {
    return pos_ >= end_ && !Fill();
}

std::string TextLineReader::ReadLine() {
    std::string line;
    if (AtEnd())
        return line;
    ++lineNumber_;
    for (;;) {
        if (pos_ >= end_ && !Fill())
            return line; // the last line, without its CR
        const char* start = block_.data() + pos_;
        const char* cr = static_cast<const char*>(std::memchr(start, CarriageReturn, end_ - pos_));
        const std::size_t n = cr ? static_cast<std::size_t>(cr - start) : end_ - pos_;
        // Subtracting avoids an overflow in the sum, and cannot wrap because the line never grows
        // beyond maxLength_.
        if (n > maxLength_ - line.size())
            throw LineTooLong(lineNumber_, maxLength_);
        line.append(start, n);
        pos_ += n;
        if (!cr)
            continue;
        ++pos_; // the CR
        // A CR can be the block's last byte; without this refill, its LF would begin the next
        // line.
        if (pos_ >= end_)
            Fill();
        if (pos_ < end_ && block_[pos_] == LineFeed)
            ++pos_;
        return line;
    }
}

// A lone LF does not end a line for ReadLine, but a lone CR does.
void AppendTextLine(std::string& out, std::string_view line) {
    out.append(line.data(), line.size());
    out += "\r\n";
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        AppendTextLine(out, line);
    return out;
}

} // namespace shared
