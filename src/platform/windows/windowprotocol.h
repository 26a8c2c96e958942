// The bytes that travel between a program and a window endpoint.
//
// One request per connection, always 32 bytes, little-endian:
//   u32 magic "QWM1", u32 kind, u32 message number, u32 zero,
//   i64 first parameter, i64 second parameter.
// The answer starts with the same magic:
//   a message or a foreground request: i32 value (8 bytes in all);
//   a title request: u32 length, then that many bytes of the system code page.
// A data request (kind 4), a message that carries bytes as a window message
// carries a block of data to another program: its second parameter is the
// length of the bytes that follow the 32 (at most MaxDataBytes); its answer
// is a value.
// A request that is not exactly this is answered nothing: the endpoint
// closes the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::windows::protocol {

inline constexpr std::size_t RequestSize = 32;
inline constexpr std::size_t AnswerHeadSize = 8;
// The longest title an endpoint sends; readers cut titles far shorter.
inline constexpr std::size_t MaxTitleBytes = 1024;

// The most bytes a data request carries.
inline constexpr std::size_t MaxDataBytes = 64 * 1024;

enum class Kind : uint32_t { Message = 1, Foreground = 2, Title = 3, Data = 4 };

struct Request {
    Kind kind = Kind::Message;
    uint32_t message = 0;
    int64_t wparam = 0;
    int64_t lparam = 0;
    // The bytes of a data request; lparam is their length.
    std::string data;
};

// A data request of a message that carries the bytes.
Request DataRequest(uint32_t message, int64_t wparam, const std::string& data);

// The request's 32 bytes, then the bytes of a data request.
std::string EncodeRequest(const Request& request);
// The 32 bytes of a request (the bytes of a data request follow them, as
// many as its lparam says); nothing when they are not well formed.
std::optional<Request> DecodeRequest(const std::string& bytes);

std::string EncodeValueAnswer(int32_t value);
std::string EncodeTitleAnswer(const std::string& title);

// Reads the head of an answer: the value of a message answer, or the length
// of the title that follows a title answer. Nothing for a foreign head or a
// title longer than MaxTitleBytes.
std::optional<int32_t> DecodeValueHead(const std::string& head);
std::optional<std::size_t> DecodeTitleHead(const std::string& head);

} // namespace platform::windows::protocol
