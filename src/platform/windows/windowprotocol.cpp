/*
 * Writes requests and answers as byte strings and reads them back. Integers are built by shifts,
 * low byte first, so the host's byte order does not matter. EncodeRequest appends the fields in
 * sequence while DecodeRequest reads them at fixed offsets (kind 4, message 8, zero 12, wparam 16,
 * lparam 24), so a change to one must be matched in the other.
 */
#include "platform/windows/windowprotocol.h"

namespace platform::windows::protocol {

namespace {

// PutU32 sends the low byte first, so this goes out as 51 57 4D 31, the letters in reading order.
constexpr uint32_t Magic = 0x314D5751; // "QWM1"

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Does no bounds check, so callers test the size first. The cast through unsigned char keeps a
// byte such as 0x80 from sign-extending over the higher ones where char is signed.
uint32_t GetU32(const std::string& in, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

uint64_t GetU64(const std::string& in, std::size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

bool HasMagic(const std::string& bytes) {
    return bytes.size() >= 4 && GetU32(bytes, 0) == Magic;
}

} // namespace

Request DataRequest(uint32_t message, int64_t wparam, const std::string& data) {
    Request request;
    request.kind = Kind::Data;
    request.message = message;
    request.wparam = wparam;
    request.lparam = static_cast<int64_t>(data.size());
    request.data = data;
    return request;
}

std::string EncodeRequest(const Request& request) {
    std::string out;
    out.reserve(RequestSize + request.data.size());
    PutU32(out, Magic);
    PutU32(out, static_cast<uint32_t>(request.kind));
    PutU32(out, request.message);
    PutU32(out, 0);
    PutU64(out, static_cast<uint64_t>(request.wparam));
    PutU64(out, static_cast<uint64_t>(request.lparam));
    if (request.kind == Kind::Data)
        out += request.data;
    return out;
}

std::optional<Request> DecodeRequest(const std::string& bytes) {
    // Takes the head alone: with data bytes still attached the size test fails, which is why Serve
    // peeks just RequestSize bytes.
    if (bytes.size() != RequestSize || !HasMagic(bytes) || GetU32(bytes, 12) != 0)
        return std::nullopt;
    uint32_t kind = GetU32(bytes, 4);
    if (kind < static_cast<uint32_t>(Kind::Message) || kind > static_cast<uint32_t>(Kind::Data))
        return std::nullopt;
    Request request;
    request.kind = static_cast<Kind>(kind);
    request.message = GetU32(bytes, 8);
    request.wparam = static_cast<int64_t>(GetU64(bytes, 16));
    request.lparam = static_cast<int64_t>(GetU64(bytes, 24));
    // Compared unsigned, so a negative length is refused too: -1 reads as 2^64 - 1. Serve relies
    // on this when it adds lparam to RequestSize.
    if (request.kind == Kind::Data && GetU64(bytes, 24) > MaxDataBytes)
        return std::nullopt;
    return request;
}

std::string EncodeValueAnswer(int32_t value) {
    std::string out;
    PutU32(out, Magic);
    PutU32(out, static_cast<uint32_t>(value));
    return out;
}

std::string EncodeTitleAnswer(const std::string& title) {
    // Cut before the length is written, so the two agree: a title of 1500 bytes goes out as length
    // 1024 and 1024 bytes.
    std::string cut = title.substr(0, MaxTitleBytes);
    std::string out;
    PutU32(out, Magic);
    PutU32(out, static_cast<uint32_t>(cut.size()));
    return out + cut;
}

// Value and title heads have the same form, so the caller must choose the decoder by the request
// it sent.
std::optional<int32_t> DecodeValueHead(const std::string& head) {
    if (head.size() != AnswerHeadSize || !HasMagic(head))
        return std::nullopt;
    return static_cast<int32_t>(GetU32(head, 4));
}

std::optional<std::size_t> DecodeTitleHead(const std::string& head) {
    if (head.size() != AnswerHeadSize || !HasMagic(head))
        return std::nullopt;
    uint32_t n = GetU32(head, 4);
    if (n > MaxTitleBytes)
        return std::nullopt;
    return n;
}

} // namespace platform::windows::protocol
