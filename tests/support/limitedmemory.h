// Runs a piece of a test in a child process whose address space may grow by
// only a bounded amount, so that a test can show that an operation does not
// take memory in proportion to its input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testsupport {

// Runs f in a child process that may map at most extraBytes beyond what it
// holds when f starts. Returns "ok" when f returns, the text of the
// exception that ended it ("std::bad_alloc" when the memory ran out), or
// "crashed".
std::string RunInLimitedMemory(const std::function<void()>& f, std::size_t extraBytes);

// A file of size bytes whose first bytes are head and whose rest is a hole
// that reads as zeros, made with ftruncate.
void MakeSparseFile(const std::string& path, const std::string& head, unsigned long long size);

} // namespace testsupport
