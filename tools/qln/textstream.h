// The bytes of a file to import, read in pieces as its reader goes, so that
// a file of any size takes about one piece of memory; or a text already in
// memory. Offsets count from the start of the text.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qln {

class TextStream {
public:
    // The file at path, read from its start.
    explicit TextStream(const std::string& path);
    // A text in memory, which must outlive the stream.
    explicit TextStream(std::string_view text);

    // Whether the text holds a byte at offset at.
    bool Has(uint64_t at) { return at < end_ || Fill(at, 1); }
    // The byte at offset at, which the text holds.
    char At(uint64_t at) {
        if (at >= end_)
            Fill(at, 1);
        return data_[at - base_];
    }
    // The bytes from offset at on that are in memory: at least n of them
    // where the text holds n more, fewer only at its end. Valid until the next
    // call that asks for bytes past them; every call may drop the bytes before
    // its own offset.
    std::string_view From(uint64_t at, std::size_t n = 1);

private:
    // Holds bytes [at, at + n) where the text has them; false when it has
    // none at at.
    bool Fill(uint64_t at, std::size_t n);

    std::unique_ptr<platform::OpenFile> file_;
    std::string buffer_;
    const char* data_ = nullptr;
    // The offsets of data_[0] and of the end of what is held.
    uint64_t base_ = 0;
    uint64_t end_ = 0;
    bool ended_ = false;
};

} // namespace qln
