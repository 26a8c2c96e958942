// The sorted runs of a large import, in one scratch file beside the list:
// each run is rows in name order, one after another, as
// [place among the rows: 4 bytes][the eight field lengths][the texts].
#pragma once

#include "platform/files.h"
#include "store/listformat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

// One row as a run or the memory holds it.
struct RowView {
    uint32_t seq = 0;
    const unsigned char* lengths = nullptr;
    const char* texts = nullptr;
    // The name without the blanks a cut may leave at its end.
    std::string_view key;
};

// Whether row a goes before row b: by name, equal names the later row first.
inline bool Before(const RowView& a, const RowView& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.seq > b.seq;
}

// The stored 382 bytes of a row of eight field lengths and texts, appended to
// out; returns the first byte of its plain name.
unsigned char AppendStoredRecord(const unsigned char* lengths, const char* texts, std::string& out);

// The bytes of a row of eight field lengths and texts, the lengths included.
std::size_t RowBytes(const unsigned char* lengths);

// The name of a row of eight field lengths and texts, without trailing blanks.
std::string_view KeyOf(const unsigned char* lengths, const char* texts);

class RowRuns {
public:
    explicit RowRuns(const std::string& list);

    // Appends a row (its eight lengths, then its texts) to the run being
    // written.
    void Append(uint32_t seq, const char* row, std::size_t n);
    // Ends the run being written.
    void EndRun();

    struct Run {
        uint64_t begin;
        uint64_t end;
    };
    const std::vector<Run>& Runs() const { return runs_; }
    // Runs [from, to) replaced by the one run merged from them, which was
    // written last.
    void Replace(std::size_t from, std::size_t to);
    const platform::ScratchFile& File() const { return file_; }

private:
    void Flush();

    platform::ScratchFile file_;
    std::vector<Run> runs_;
    uint64_t runBegin_ = 0;
    std::string buffer_;
};

// Reads one run through a buffer of its own.
class RunReader {
public:
    RunReader(const platform::ScratchFile& file, RowRuns::Run run, std::size_t buffer);
    bool Valid() const { return valid_; }
    const RowView& Row() const { return row_; }
    void Next();

private:
    const platform::ScratchFile& file_;
    uint64_t at_;
    uint64_t end_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t held_ = 0;
    std::size_t rowSize_ = 0;
    bool valid_ = false;
    RowView row_;
};

} // namespace qln
