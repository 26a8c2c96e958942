/*
 * Derives a UUID by hashing the namespace bytes followed by the name, then stamping version and
 * variant bits into the shortened digest. The hash carries five 32-bit words from block to block,
 * so blocks must be fed in order, with the padded tail last. No state outlives a call, and equal
 * inputs therefore give equal identifiers.
 */
#include "nameuuid.h"

#include <cstring>

namespace shared {

namespace {

// n must lie in 1..31, since a shift by 32 is undefined for a 32-bit value.
uint32_t Rotate(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void Sha1Block(const uint8_t* block, uint32_t h[5]) {
    uint32_t w[80];
    // Words are assembled high byte first, which keeps the digest independent of the machine's
    // byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 |
               static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // The sum relies on unsigned wraparound modulo 2^32.
        const uint32_t t = Rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

} // namespace

Sha1Digest Sha1(std::string_view bytes) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    // The length is saved now because the loop below reduces n to the remainder.
    const uint64_t bits = static_cast<uint64_t>(n) * 8;
    for (; n >= 64; n -= 64, p += 64)
        Sha1Block(p, h);
    // The last piece, a 1 bit, zeros and the length in bits.
    uint8_t tail[128] = {};
    std::memcpy(tail, p, n);
    tail[n] = 0x80;
    // Padding needs nine more bytes, one for the marker and eight for the length: 55 left over
    // still fit one block, 56 need two.
    const std::size_t blocks = n + 9 > 64 ? 2 : 1;
    // Fills the last eight bytes from the end backwards, leaving the length big-endian.
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (std::size_t b = 0; b < blocks; ++b)
        Sha1Block(tail + 64 * b, h);
    Sha1Digest out;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<uint8_t>(h[i] >> (24 - 8 * k));
    return out;
}

Uuid NameUuid(const Uuid& space, std::string_view name) {
    std::string input(reinterpret_cast<const char*>(space.data()), space.size());
    input.append(name.data(), name.size());
    const Sha1Digest digest = Sha1(input);
    Uuid id;
    // Only the first 16 of the 20 digest bytes are kept.
    std::memcpy(id.data(), digest.data(), id.size());
    id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x50); // version 5
    id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80); // the RFC's variant
    return id;
}

std::string UuidText(const Uuid& id) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Hyphens precede bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[id[i] >> 4];
        out += digits[id[i] & 15];
    }
    return out;
}

} // namespace shared
