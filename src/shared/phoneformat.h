// The written form of a typed phone or fax number.
#pragma once

#include <string>

namespace shared {

// A text of exactly 7 bytes becomes "123-4567", one of exactly 10 bytes
// becomes "(123) 456-7890"; any other text is returned as it is. The bytes are
// counted as they stand: nothing is trimmed and nothing need be a digit.
std::string FormatPhoneNumber(const std::string& text);

} // namespace shared
