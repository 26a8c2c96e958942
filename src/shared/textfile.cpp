#include "shared/textfile.h"

#include <utility>

namespace shared {

namespace {
constexpr char EndOfFileMark = '\x1A';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
} // namespace

TextLineReader::TextLineReader(std::string content) : content_(std::move(content)) {
    // Nothing after the end-of-file mark belongs to the file.
    end_ = content_.find(EndOfFileMark);
    if (end_ == std::string::npos)
        end_ = content_.size();
}

bool TextLineReader::AtEnd() const {
    return pos_ >= end_;
}

std::string TextLineReader::ReadLine() {
    if (AtEnd())
        return std::string();
    std::size_t stop = pos_;
    while (stop < end_ && content_[stop] != CarriageReturn)
        ++stop;
    std::string line = content_.substr(pos_, stop - pos_);
    pos_ = stop;
    if (pos_ < end_) {
        ++pos_; // the CR
        if (pos_ < end_ && content_[pos_] == LineFeed)
            ++pos_;
    }
    return line;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace shared
