// The line reader of the program's text files against the line rules, fed
// from a source that hands its bytes over in pieces of every size, with and
// without a bound on the length of a line.
//
// Input: four piece sizes (a 0 stands for 1), the line bound as two bytes
// (0: none), then the content.
#include "support/check.h"
#include "support/fuzzinput.h"
#include "support/textlines.h"

#include "shared/textfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// What a reader gives: its lines until it says the content ended, or the
// number of the line it found too long.
struct Read {
    std::vector<std::string> lines;
    std::size_t tooLong = 0;
};

Read ReadAll(shared::TextLineReader& reader) {
    Read out;
    try {
        while (!reader.AtEnd())
            out.lines.push_back(reader.ReadLine());
    } catch (const shared::LineTooLong& e) {
        out.tooLong = e.LineNumber();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    std::size_t pieces[4];
    for (std::size_t& p : pieces)
        p = std::max<std::size_t>(1, in.U8());
    const std::size_t bound = in.U8() | static_cast<std::size_t>(in.U8()) << 8;
    const std::string content = in.Rest();
    const std::vector<std::string> lines = fuzz::LinesOf(content);

    shared::TextLineReader whole{std::string_view(content)};
    const Read inMemory = ReadAll(whole);
    FUZZ_CHECK(inMemory.tooLong == 0);
    FUZZ_CHECK(inMemory.lines == lines);
    // At the end every further line is empty.
    FUZZ_CHECK(whole.ReadLine().empty() && whole.AtEnd());

    std::size_t at = 0, turn = 0;
    shared::TextLineReader inPieces(
        [&](char* out, std::size_t n) {
            const std::size_t got = std::min({n, pieces[turn++ % 4], content.size() - at});
            std::memcpy(out, content.data() + at, got);
            at += got;
            return got;
        },
        bound == 0 ? std::numeric_limits<std::size_t>::max() : bound);
    const Read streamed = ReadAll(inPieces);

    // The first line longer than the bound stops the reader there.
    std::size_t firstLong = 0;
    for (std::size_t k = 0; bound != 0 && k < lines.size() && firstLong == 0; ++k)
        if (lines[k].size() > bound)
            firstLong = k + 1;
    FUZZ_CHECK(streamed.tooLong == firstLong);
    const std::size_t kept = firstLong == 0 ? lines.size() : firstLong - 1;
    FUZZ_CHECK(streamed.lines == std::vector<std::string>(lines.begin(), lines.begin() + kept));
    return 0;
}
