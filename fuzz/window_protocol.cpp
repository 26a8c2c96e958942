// The coder of the window-list messages: a request or an answer head is
// taken exactly when it is well formed, and what is taken is coded again
// into the same bytes; a title answer carries its title, cut to the bound.
//
// Input: the bytes a peer sends.
#include "support/check.h"

#include "platform/windows/windowprotocol.h"

#include <cstdint>
#include <string>

namespace {

namespace protocol = platform::windows::protocol;

uint32_t U32At(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
    return v;
}

constexpr uint32_t Magic = 0x314D5751; // "QWM1"

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const auto request = protocol::DecodeRequest(bytes);
    // A data request's length (its second parameter) is at most the bound.
    const bool dataBounded = size < protocol::RequestSize || U32At(bytes, 4) != 4 ||
                             (U32At(bytes, 24) <= protocol::MaxDataBytes && U32At(bytes, 28) == 0);
    const bool wellFormed = size == protocol::RequestSize && U32At(bytes, 0) == Magic &&
                            U32At(bytes, 4) >= 1 && U32At(bytes, 4) <= 4 && U32At(bytes, 12) == 0 &&
                            dataBounded;
    FUZZ_CHECK(request.has_value() == wellFormed);
    if (request)
        FUZZ_CHECK(protocol::EncodeRequest(*request) == bytes);

    // The head of an answer: the first 8 bytes, or all of a shorter input.
    const std::string head = bytes.substr(0, protocol::AnswerHeadSize);
    const bool headFormed = head.size() == protocol::AnswerHeadSize && U32At(head, 0) == Magic;
    const auto value = protocol::DecodeValueHead(head);
    FUZZ_CHECK(value.has_value() == headFormed);
    if (value)
        FUZZ_CHECK(protocol::EncodeValueAnswer(*value) == head);
    const auto length = protocol::DecodeTitleHead(head);
    FUZZ_CHECK(length.has_value() == (headFormed && U32At(head, 4) <= protocol::MaxTitleBytes));
    if (length)
        FUZZ_CHECK(*length == U32At(head, 4));

    // The input as a title: its answer's head gives the length of what
    // follows, at most the bound.
    const std::string answer = protocol::EncodeTitleAnswer(bytes);
    const auto sent = protocol::DecodeTitleHead(answer.substr(0, protocol::AnswerHeadSize));
    FUZZ_CHECK(sent.has_value());
    FUZZ_CHECK(*sent == std::min(size, protocol::MaxTitleBytes));
    FUZZ_CHECK(answer.substr(protocol::AnswerHeadSize) == bytes.substr(0, *sent));
    return 0;
}
