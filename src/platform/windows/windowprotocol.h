// The bytes that travel between a program and a window endpoint.
//
// One request per connection, always 32 bytes, little-endian:
//   u32 magic "QWM1", u32 kind, u32 message number, u32 zero,
//   i64 first parameter, i64 second parameter.
// The answer starts with the same magic:
//   a message or a foreground request: i32 value (8 bytes in all);
//   a title request: u32 length, then that many bytes of the system code page.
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

enum class Kind : uint32_t { Message = 1, Foreground = 2, Title = 3 };

struct Request {
    Kind kind = Kind::Message;
    uint32_t message = 0;
    int64_t wparam = 0;
    int64_t lparam = 0;
};

std::string EncodeRequest(const Request& request);
// Nothing when the bytes are not a well-formed request.
std::optional<Request> DecodeRequest(const std::string& bytes);

std::string EncodeValueAnswer(int32_t value);
std::string EncodeTitleAnswer(const std::string& title);

// Reads the head of an answer: the value of a message answer, or the length
// of the title that follows a title answer. Nothing for a foreign head or a
// title longer than MaxTitleBytes.
std::optional<int32_t> DecodeValueHead(const std::string& head);
std::optional<std::size_t> DecodeTitleHead(const std::string& head);

} // namespace platform::windows::protocol
