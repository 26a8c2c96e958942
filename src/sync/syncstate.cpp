/*
 * Reads and writes the sync state as a stream, so that a long list never needs its whole state in
 * memory. The reader checks the format line and head on construction, then hands out entries
 * through Next(), throwing on whatever doesn't fit. The writer collects text in a buffer and
 * passes it on in large pieces: Start() once, Add() in name order, then Commit(). Both sides share
 * one encoding, which keeps spaces and newlines out of the values so that these can separate them.
 */
#include "syncstate.h"

#include "shared/error.h"
#include "shared/strings.h"

namespace listsync {

namespace {

const char* const FormatLine = "Quillon sync state 1";
constexpr std::size_t ReadBytes = 1u << 20;
constexpr std::size_t WriteBytes = 1u << 20;

void AppendEncoded(const std::string& value, std::string& out) {
    static const char digits[] = "0123456789ABCDEF";
    // Unsigned, so that bytes from 128 up compare as large and give a digit index of 0 to 15. "A
    // b%" becomes "A%20b%25".
    for (unsigned char c : value) {
        if (c <= 32 || c == '%' || c >= 127) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Lower-case digits give -1, so "%2f" is refused although "%2F" is taken: the writer only makes
// upper-case ones.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Decode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so a value ending in "%4" fails here instead of
        // being read past its end. "%41" gives 4 * 16 + 1 = 65, an "A". On failure out keeps what
        // was decoded so far.
        const int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int lo = hi >= 0 ? HexValue(text[i + 2]) : -1;
        if (lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

} // namespace

// The parts point into the caller's line and are valid only while it is unchanged. Empty values
// are kept, so "token " gives two parts, the second empty, which is how an empty token survives a
// round trip.
std::vector<std::string_view> SplitValues(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ' ') {
            parts.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

std::string EncodedValue(const std::string& value) {
    std::string out;
    AppendEncoded(value, out);
    return out;
}

bool DecodeValue(std::string_view text, std::string& out) {
    return Decode(text, out);
}

std::string StatePathOf(const std::string& listFile) {
    return listFile + ".sync";
}

int CompareNames(const std::string& a, const std::string& b) {
    const int c = shared::CompareBytes(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// With no file, file_ stays null: the head is empty and Next() returns false at once.
StateReader::StateReader(const std::string& path) : path_(path) {
    if (platform::WhatIsAt(path) == platform::FileType::Nothing)
        return;
    file_ = std::make_unique<platform::OpenFile>(path, platform::OpenFile::Mode::Read);
    std::string line;
    if (!NextLine(line) || line != FormatLine)
        Refuse("does not begin as a sync state does");
    for (const char* key : {"collection", "token", "cards"}) {
        if (!NextLine(line))
            Refuse("ends before its " + std::string(key) + " line");
        const std::vector<std::string_view> parts = SplitValues(line);
        // Two letters are needed to tell "collection" from "cards"; "token" is known by its first.
        std::string& value = key[0] == 'c' && key[1] == 'o' ? head_.collection
                             : key[0] == 't'                ? head_.token
                                                            : head_.cards;
        if (parts.size() != 2 || parts[0] != key || !Decode(parts[1], value))
            Refuse("has no " + std::string(key) + " line where one must be");
    }
}

StateReader::~StateReader() = default;

void StateReader::Refuse(const std::string& why) const {
    throw shared::Error(shared::ErrorKind::Corrupt,
                        "The sync state \"" + path_ + "\" " + why +
                            (lineNo_ > 0 ? " (line " + std::to_string(lineNo_) + ")" : ""));
}

// Takes the next line from the buffer, reading more whenever no newline is left in it. False means
// a clean end; text after the last newline is refused, since every line is written with one and a
// cut file must not pass as complete.
bool StateReader::NextLine(std::string& line) {
    if (!file_)
        return false;
    for (;;) {
        const std::size_t end = buffer_.find('\n', at_);
        if (end != std::string::npos) {
            line.assign(buffer_, at_, end - at_);
            at_ = end + 1;
            ++lineNo_;
            return true;
        }
        // Drops the lines already handed out but keeps the begun one, so that the new bytes join
        // on to it and a line may span several reads.
        buffer_.erase(0, at_);
        at_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + ReadBytes);
        const std::size_t n = file_->ReadSomeAt(offset_, buffer_.data() + had, ReadBytes);
        buffer_.resize(had + n);
        offset_ += n;
        if (n == 0) {
            if (buffer_.empty())
                return false;
            Refuse("ends inside a line");
        }
    }
}

bool StateReader::Next(StateEntry& e) {
    std::string line;
    if (!NextLine(line))
        return false;
    const std::vector<std::string_view> parts = SplitValues(line);
    if (parts.size() != 6)
        Refuse("has an entry that is not six values");
    std::string* values[] = {&e.key, &e.name, &e.phone, &e.href, &e.etag, &e.uid};
    for (std::size_t i = 0; i < 6; ++i)
        if (!Decode(parts[i], *values[i]))
            Refuse("has a value with a % that is not %XX");
    if (e.key.empty() || e.href.empty())
        Refuse("has an entry without its listing or card");
    // Equal names may follow each other; only a step backwards is refused, because a pass beside
    // the list would miss entries that come out of order.
    if (!first_ && CompareNames(e.name, lastName_) < 0)
        Refuse("is not in name order");
    first_ = false;
    lastName_ = e.name;
    return true;
}

StateWriter::StateWriter(const std::string& path) : out_(path) {}

// Assigns the buffer instead of appending to it, so entries added earlier and still in it would be
// lost.
void StateWriter::Start(const StateHead& head) {
    buffer_ = std::string(FormatLine) + "\ncollection ";
    AppendEncoded(head.collection, buffer_);
    buffer_ += "\ntoken ";
    AppendEncoded(head.token, buffer_);
    buffer_ += "\ncards ";
    AppendEncoded(head.cards, buffer_);
    buffer_ += '\n';
}

void StateWriter::Add(const StateEntry& e) {
    const std::string* values[] = {&e.key, &e.name, &e.phone, &e.href, &e.etag, &e.uid};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0)
            buffer_ += ' ';
        AppendEncoded(*values[i], buffer_);
    }
    buffer_ += '\n';
    // Passes the text on once it reaches 1 MiB; the remainder goes out in Commit().
    if (buffer_.size() >= WriteBytes) {
        out_.Write(buffer_);
        buffer_.clear();
    }
}

void StateWriter::Commit() {
    out_.Write(buffer_);
    buffer_.clear();
    out_.Commit();
}

} // namespace listsync
