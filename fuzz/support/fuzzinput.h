// The input of a fuzzer taken apart from its front: a fixed head of
// parameters, then the bytes the harness hands on (a list file, a text). A
// short input reads as if zeros followed it, so every input is usable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t U8() { return pos_ < size_ ? data_[pos_++] : (pos_++, 0); }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // The next n bytes, as far as the input has them.
    std::string Bytes(std::size_t n) {
        std::string out;
        if (pos_ < size_)
            out.assign(reinterpret_cast<const char*>(data_) + pos_, std::min(n, size_ - pos_));
        pos_ += n;
        return out;
    }
    // Skips to the end of a head of n bytes from the start.
    void SkipTo(std::size_t n) {
        if (pos_ < n)
            pos_ = n;
    }
    std::string Rest() {
        std::string out;
        if (pos_ < size_)
            out.assign(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return out;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace fuzz
