/*
 * Generated lists and import files are written from random generators seeded by the row count, so
 * a given count gives the same rows in every run. The paths of finished files are remembered, and
 * a later request for the same one returns the path without writing again. Everything goes by
 * default into one folder that the first request creates, and the sizes are likewise read from the
 * environment once. The plain copies, reads and writes further down work on any path and keep no
 * state; a benchmark times them as the bound of its own operation.
 */
#include "benchlists.h"

#include "platform/files.h"
#include "store/letterindexrule.h"
#include "store/listformat.h"
#include "store/listingstore.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Output is collected to about 8 MiB before each write, so that generating millions of rows does
// not cost a write call per row.
constexpr std::size_t WriteChunk = 8u << 20;

// Unset or empty text gives the fallback. Anything else is raised to at least 1: "250" gives 250,
// while "abc" parses as 0 and gives 1.
int64_t EnvNumber(const char* text, int64_t fallback) {
    if (!text || !*text)
        return fallback;
    return std::max<int64_t>(1, std::strtoll(text, nullptr, 10));
}

std::string RandomLetters(std::mt19937_64& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('A' + rng() % 26);
    return s;
}

// Name i of n: a five-letter stem that grows with i, spread over the whole
// alphabet, then a random tail, so the names are sorted and every letter
// starts a run.
std::string SortedName(int64_t i, int64_t n, std::mt19937_64& rng) {
    // There are 26^5 = 11,881,376 stems. With n = 10000 the step is 1188, so name 1 has v = 1188 =
    // 1*676 + 19*26 + 18 and the stem AABTS. While n is no larger than the number of stems the
    // step is at least 1, so no two stems are equal and the random tail cannot upset the order.
    int64_t space = 26LL * 26 * 26 * 26 * 26;
    int64_t v = i * (space / std::max<int64_t>(n, 1));
    std::string stem(5, 'A');
    // The digits come out lowest first, so the stem is filled from its right end; this makes the
    // order of the letters follow the order of v.
    for (int k = 4; k >= 0; --k) {
        stem[static_cast<std::size_t>(k)] = static_cast<char>('A' + v % 26);
        v /= 26;
    }
    return stem + RandomLetters(rng, 2 + static_cast<int>(rng() % 10)) + " " +
           RandomLetters(rng, 3 + static_cast<int>(rng() % 8));
}

store::ListingFields SomeFields(const std::string& name, int64_t i) {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Type] = "RESIDENT";
    // Adding 1000000 and dropping the leading 1 pads with zeros: i = 42 gives 1000042 and then
    // 555-000042.
    f.values[store::Phone] = "555-" + std::to_string(1000000 + i).substr(1);
    f.values[store::Address] = std::to_string(i % 900 + 1) + " Long Road\r\nSpringfield";
    f.values[store::Notes] = "generated";
    return f;
}

// The blank image goes first, the listings follow it in sorted order, and the letter index is put
// in place last.
void WriteList(const std::string& path, int64_t n) {
    std::mt19937_64 rng(static_cast<uint64_t>(n) * 7919u + 1);
    platform::FileReplacement out(path);
    out.Write(store::BlankFileImage());
    std::vector<uint8_t> firstBytes;
    firstBytes.reserve(static_cast<std::size_t>(n));
    std::string buffer;
    for (int64_t i = 0; i < n; ++i) {
        std::string name = SortedName(i, n, rng);
        // The index is built from the first byte of each name in file order, so one byte is kept
        // for each listing instead of the whole name.
        firstBytes.push_back(static_cast<uint8_t>(name[0]));
        buffer += store::EncodeListing(SomeFields(name, i), 1);
        if (buffer.size() >= WriteChunk) {
            out.Write(buffer);
            buffer.clear();
        }
    }
    // What is left below a full chunk is written here; without this the last listings would be
    // lost.
    out.Write(buffer);
    // The index depends on all the names, so it can only be built after the loop, and WriteAt puts
    // it at its fixed offset instead of at the end.
    std::string index = store::EncodeLetterIndex(store::BuildLetterIndex(firstBytes));
    out.WriteAt(static_cast<uint64_t>(store::IndexOffset), index.data(), index.size());
    out.Commit();
}

// The listings of the import files: row i of n, the same in every format.
struct ImportRow {
    std::string name;
    std::string phone;
    std::string street;
};

// The name is the only random part; phone and street follow from i alone.
ImportRow NextImportRow(std::mt19937_64& rng, int64_t i) {
    ImportRow r;
    r.name = RandomLetters(rng, 4 + static_cast<int>(rng() % 12)) + " " +
             RandomLetters(rng, 3 + static_cast<int>(rng() % 8));
    r.phone = "555-" + std::to_string(1000000 + i).substr(1);
    r.street = std::to_string(i % 900 + 1) + " Long Road";
    return r;
}

enum class ImportFormat { Csv, Vcard };

void WriteImportFile(const std::string& path, int64_t n, ImportFormat format) {
    // The seed leaves the format out, and both formats draw from the generator only through
    // NextImportRow, so row i holds the same listing in the CSV and in the cards.
    std::mt19937_64 rng(static_cast<uint64_t>(n) * 104729u + 3);
    platform::FileReplacement out(path);
    std::string buffer =
        format == ImportFormat::Csv ? "name,type,phone,fax,address,website,email,notes\r\n" : "";
    for (int64_t i = 0; i < n; ++i) {
        const ImportRow r = NextImportRow(rng, i);
        // The address has two lines. In the CSV the break stands inside quotes, so one row covers
        // two lines of text; in a card it is written as ^n in the label and as \n in the address
        // value. Adding i to a twelve-digit number keeps the UID at one length.
        if (format == ImportFormat::Csv)
            buffer += r.name + ",RESIDENT," + r.phone + ",,\"" + r.street +
                      "\r\nSpringfield\",,,imported\r\n";
        else // as qln export --vcard writes the same listing (its UID of the same length)
            buffer += "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:00000000-0000-5000-8000-" +
                      std::to_string(100000000000 + i) + "\r\nFN:" + r.name + "\r\nN:" + r.name +
                      ";;;;\r\nTEL;TYPE=work,voice;PREF=1:" + r.phone + "\r\nADR;LABEL=\"" +
                      r.street + "^nSpringfield\":;;" + r.street +
                      "\\nSpringfield;;;;\r\nNOTE:imported\r\nCATEGORIES:RESIDENT\r\nEND:VCARD\r\n";
        if (buffer.size() >= WriteChunk) {
            out.Write(buffer);
            buffer.clear();
        }
    }
    out.Write(buffer);
    out.Commit();
}

// A map does not move its entries when it grows, so the references to paths handed out earlier
// stay valid.
std::map<std::pair<std::string, int64_t>, std::string>& Lists() {
    static std::map<std::pair<std::string, int64_t>, std::string> lists;
    return lists;
}

} // namespace

const Sizes& RunSizes() {
    static Sizes sizes = [] {
        Sizes s;
        if (const char* text = std::getenv("QUILLON_BENCH_SIZES")) {
            std::stringstream in(text);
            std::string part;
            int64_t* slots[] = {&s.small, &s.medium, &s.large};
            // Missing or empty parts keep their defaults: "5000,,20000" sets small to 5000 and
            // large to 20000 and leaves medium at 1000000.
            for (int64_t* slot : slots)
                if (std::getline(in, part, ','))
                    *slot = EnvNumber(part.c_str(), *slot);
        }
        s.importRows = EnvNumber(std::getenv("QUILLON_BENCH_IMPORT_ROWS"), s.importRows);
        s.huge = EnvNumber(std::getenv("QUILLON_BENCH_HUGE"), s.huge);
        return s;
    }();
    return sizes;
}

const std::string& Folder() {
    static std::string folder = [] {
        const char* base = std::getenv("QUILLON_BENCH_DIR");
        std::string tmpl =
            (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
            "quillon-bench-XXXXXX";
        // mkdtemp replaces the six X in the string itself, so it needs a buffer it may write to.
        // The slash added afterwards lets callers append a bare file name.
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create the benchmark folder");
        return tmpl + "/";
    }();
    return folder;
}

// Errors are ignored, so a failed removal does not throw. Call it last: the remembered paths would
// still be returned afterwards, though their files are gone.
void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

const std::string& PristineList(int64_t n) {
    return PristineListIn(Folder(), n);
}

// The folder must end with a slash, because the file name is appended directly. The path is
// remembered only once the list is written, so a failed attempt is not taken for a finished list.
const std::string& PristineListIn(const std::string& folder, int64_t n) {
    auto it = Lists().find({folder, n});
    if (it != Lists().end())
        return it->second;
    std::string path = folder + "list-" + std::to_string(n) + ".qln";
    WriteList(path, n);
    return Lists().emplace(std::make_pair(folder, n), path).first->second;
}

std::string WorkingCopy(int64_t n) {
    return WorkingCopyIn(Folder(), n);
}

// The path depends only on the folder and n, so a second copy of the same size takes the place of
// the first.
std::string WorkingCopyIn(const std::string& folder, int64_t n) {
    const std::string& source = PristineListIn(folder, n);
    std::string path = folder + "work-" + std::to_string(n) + ".qln";
    platform::OpenFile in(source, platform::OpenFile::Mode::Read);
    platform::FileReplacement out(path);
    out.CopyFrom(in, 0, in.Size());
    out.Commit();
    return path;
}

namespace {

// The import file of n listings in a format, made once per run.
const std::string& ImportFile(int64_t n, ImportFormat format) {
    static std::map<std::pair<int64_t, ImportFormat>, std::string> files;
    auto it = files.find({n, format});
    if (it != files.end())
        return it->second;
    std::string path = Folder() + (format == ImportFormat::Csv ? "rows-" : "cards-") +
                       std::to_string(n) + (format == ImportFormat::Csv ? ".csv" : ".vcf");
    WriteImportFile(path, n, format);
    return files.emplace(std::make_pair(n, format), path).first->second;
}

} // namespace

const std::string& ImportCsv(int64_t n) {
    return ImportFile(n, ImportFormat::Csv);
}

const std::string& ImportVcards(int64_t n) {
    return ImportFile(n, ImportFormat::Vcard);
}

void PlainCopy(const std::string& path) {
    platform::OpenFile in(path, platform::OpenFile::Mode::Read);
    platform::FileReplacement out(path + ".copy");
    out.CopyFrom(in, 0, in.Size());
    out.Commit();
}

void PlainByteCopy(const std::string& path) {
    platform::OpenFile in(path, platform::OpenFile::Mode::Read);
    platform::FileReplacement out(path + ".copy");
    std::vector<char> buffer(1u << 20);
    for (uint64_t at = 0;;) {
        std::size_t got = in.ReadSomeAt(at, buffer.data(), buffer.size());
        if (got == 0)
            break;
        out.Write(buffer.data(), got);
        at += got;
    }
    out.Commit();
}

bool SharedCopy(const std::string& path) {
    const std::string copy = path + ".shared";
    const std::string scratch = copy + ".new";
    int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    int to = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The steps run only while the earlier ones succeed, so a failed clone is not flushed.
    bool done = to >= 0 && ::ioctl(to, FICLONE, from) == 0 && ::fsync(to) == 0;
    ::close(from);
    // The close comes first in the expression so that it also runs after a failure, and its own
    // error counts as one.
    if (to >= 0)
        done = ::close(to) == 0 && done;
    done = done && ::rename(scratch.c_str(), copy.c_str()) == 0;
    if (!done) {
        ::unlink(scratch.c_str());
        return false;
    }
    // The folder is flushed because the rename is recorded there, not in the file. A path without
    // a slash gives an empty folder name, and the flush is skipped.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void PlainRead(const std::string& path) {
    platform::OpenFile in(path, platform::OpenFile::Mode::Read);
    std::vector<char> buffer(1u << 20);
    uint64_t at = 0;
    for (;;) {
        std::size_t got = in.ReadSomeAt(at, buffer.data(), buffer.size());
        if (got == 0)
            break;
        at += got;
    }
}

// The last part may be short: 20 MiB is written as 8, 8 and 4.
void PlainWrite(const std::string& path, uint64_t n) {
    std::string buffer(WriteChunk, 'x');
    platform::FileReplacement out(path);
    while (n > 0) {
        std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(n, buffer.size()));
        out.Write(buffer.data(), part);
        n -= part;
    }
    out.Commit();
}

// Taken by value because it is sorted here. An even count averages the middle two: 4, 1, 3, 2
// gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace bench
