// What a harness asserts: a failed check prints what it expected and where,
// then aborts, which libFuzzer reports as a crash with the input saved.
#pragma once

#include "support/tempdir.h"

#include <string>

namespace fuzz {

[[noreturn]] void Fail(const char* what, const char* file, int line);

// The folder a fuzzer keeps its files in for its whole run, under the
// system's temporary folder; removed when the run ends.
const testsupport::TempDir& RunFolder();

} // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : ::fuzz::Fail(#cond, __FILE__, __LINE__))
