// Bad input to qln: the one-line reason shown after "qln: ".
#pragma once

#include "shared/error.h"

#include <string>

namespace qln {

// Of the kind InvalidInput unless it says another.
class Refusal : public shared::Error {
public:
    explicit Refusal(const std::string& message)
        : shared::Error(shared::ErrorKind::InvalidInput, message) {}
    Refusal(shared::ErrorKind kind, const std::string& message) : shared::Error(kind, message) {}
};

} // namespace qln
