// Name-based UUIDs (RFC 4122 version 5: SHA-1 of a namespace and a name),
// which the cards of listings take as their UID so that the same listing
// gives the same card identity on every export.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

using Sha1Digest = std::array<uint8_t, 20>;
Sha1Digest Sha1(std::string_view bytes);

using Uuid = std::array<uint8_t, 16>;
// The version 5 UUID of name in namespace space.
Uuid NameUuid(const Uuid& space, std::string_view name);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
std::string UuidText(const Uuid& id);

} // namespace shared
