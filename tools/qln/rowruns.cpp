/*
 * Packs rows into the sorted runs of a scratch file, reads them back, and turns a row into the
 * fixed-size stored record. RowRuns gathers appended rows in memory, and EndRun writes them out
 * and notes the run's bounds; a RunReader then walks one run, showing each row as a view into its
 * own buffer. Rows have to be appended in the order of Before, as nothing here sorts or checks
 * them.
 */
#include "rowruns.h"

#include "shared/strings.h"

#include <cstring>
#include <stdexcept>

namespace qln {

namespace {

// Written in pieces of this size.
constexpr std::size_t WritePiece = std::size_t{1} << 20;
constexpr std::size_t RowHead = 4 + store::FieldCount;

} // namespace

// No length may exceed its field's width in the record, since the texts are copied without a
// check. Bytes after a short text keep the masked blanks of the template.
unsigned char AppendStoredRecord(const unsigned char* lengths, const char* texts,
                                 std::string& out) {
    // The stored record of eight blank fields, made once: each text is then
    // written over its field's padding, masked as it goes.
    static const std::string blank = [] {
        std::string plain(static_cast<std::size_t>(store::RecordSize), ' ');
        plain[store::MarkerOffset] = 1;
        plain[store::MarkerOffset + 1] = 0;
        return store::ScrambleRecord(plain);
    }();
    // The name's text has to come first in the row for texts[0] to be its first byte; an empty
    // name gives a blank.
    const unsigned char first =
        lengths[store::Name] > 0 ? static_cast<unsigned char>(texts[0]) : ' ';
    const std::size_t start = out.size();
    out += blank;
    char* rec = &out[start];
    for (int f = 0; f < store::FieldCount; ++f) {
        const std::size_t len = lengths[f];
        const uint8_t mask = store::FieldMask(static_cast<store::Field>(f));
        char* to = rec + store::Fields[f].offset;
        for (std::size_t k = 0; k < len; ++k)
            to[k] = static_cast<char>(static_cast<uint8_t>(texts[k]) ^ mask);
        texts += len;
    }
    return first;
}

std::size_t RowBytes(const unsigned char* lengths) {
    std::size_t n = store::FieldCount;
    for (int f = 0; f < store::FieldCount; ++f)
        n += lengths[f];
    return n;
}

std::string_view KeyOf(const unsigned char* lengths, const char* texts) {
    // Its leading blanks are gone already; a cut may have left some at its
    // end.
    std::size_t n = lengths[store::Name];
    while (n > 0 && shared::IsTrimmedByte(static_cast<unsigned char>(texts[n - 1])))
        --n;
    return std::string_view(texts, n);
}

RowRuns::RowRuns(const std::string& list) : file_(list) {
    buffer_.reserve(WritePiece + 512);
}

void RowRuns::Append(uint32_t seq, const char* row, std::size_t n) {
    for (int k = 0; k < 4; ++k)
        buffer_ += static_cast<char>((seq >> (8 * k)) & 0xFF);
    buffer_.append(row, n);
    if (buffer_.size() >= WritePiece)
        Flush();
}

void RowRuns::Flush() {
    file_.Append(buffer_.data(), buffer_.size());
    buffer_.clear();
}

// Flushed first, because the bounds come from the file's size, which leaves out bytes still in the
// buffer. A run without rows is not recorded.
void RowRuns::EndRun() {
    Flush();
    if (file_.Size() > runBegin_)
        runs_.push_back({runBegin_, file_.Size()});
    runBegin_ = file_.Size();
}

// Both indexes count the runs without the merged one at the end: with A B C D M, Replace(1, 3)
// leaves A M D.
void RowRuns::Replace(std::size_t from, std::size_t to) {
    const Run merged = runs_.back();
    runs_.pop_back();
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(from),
                runs_.begin() + static_cast<std::ptrdiff_t>(to));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(from), merged);
}

RunReader::RunReader(const platform::ScratchFile& file, RowRuns::Run run, std::size_t buffer)
    : file_(file), at_(run.begin), end_(run.end), buffer_(buffer) {
    Next();
}

void RunReader::Next() {
    // The row read before goes, and what follows comes in.
    if (valid_)
        pos_ += rowSize_;
    // Makes need bytes available at pos_, moving the unread rest to the front before reading on;
    // false means the run has too few left. The buffer has to hold the largest row whole.
    auto fill = [&](std::size_t need) {
        if (held_ - pos_ >= need)
            return true;
        std::memmove(buffer_.data(), buffer_.data() + pos_, held_ - pos_);
        held_ -= pos_;
        pos_ = 0;
        const std::size_t room = buffer_.size() - held_;
        const std::size_t ask = static_cast<std::size_t>(std::min<uint64_t>(room, end_ - at_));
        const std::size_t got = file_.ReadSomeAt(at_, buffer_.data() + held_, ask);
        if (got < ask)
            throw std::runtime_error("a scratch file of the import ended early");
        at_ += got;
        held_ += got;
        return held_ >= need;
    };
    valid_ = false;
    if (!fill(RowHead))
        return;
    const std::size_t row =
        4 + RowBytes(reinterpret_cast<const unsigned char*>(buffer_.data() + pos_ + 4));
    if (!fill(row))
        throw std::runtime_error("a scratch file of the import ended early");
    // Taken only after the second fill, which may have moved the bytes. The views in row_ last
    // until the following Next.
    const char* head = buffer_.data() + pos_;
    row_.seq = 0;
    for (int k = 0; k < 4; ++k)
        row_.seq |= static_cast<uint32_t>(static_cast<unsigned char>(head[k])) << (8 * k);
    row_.lengths = reinterpret_cast<const unsigned char*>(head + 4);
    row_.texts = head + RowHead;
    row_.key = KeyOf(row_.lengths, row_.texts);
    rowSize_ = row;
    valid_ = true;
}

} // namespace qln
