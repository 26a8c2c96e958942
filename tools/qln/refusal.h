// Bad input to qln: the one-line reason shown after "qln: ".
#pragma once

#include <stdexcept>

namespace qln {

class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qln
