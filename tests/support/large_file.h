#pragma once

// Files past 2 GiB, where 32-bit file offsets end, that take little room on
// disk: text at chosen offsets and holes between, which read as NUL bytes.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tolva::test {

// A size just past 2 GiB, a whole number of MiB.
constexpr off_t pastTwoGiB = (off_t{2} << 30) + (off_t{1} << 20);

// Writes each text at its offset into a new file; the file ends with the
// last text.
void writeSparseFile(const std::filesystem::path& path, const std::vector<std::pair<off_t, std::string>>& pieces);

// The bytes of a file from an offset on, at most size of them.
std::string readRange(const std::filesystem::path& path, off_t offset, std::size_t size);

// Whether the file system of the directory has that many bytes free, for a
// test that writes a large file out whole.
bool hasRoom(const std::filesystem::path& directory, std::uintmax_t bytes);

}  // namespace tolva::test
