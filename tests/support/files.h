#pragma once

// Real temporary directories and whole-file reads and writes, on every
// system the tests run on.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tolva::test {

// A path that reads as its UTF-8 text where a string is wanted, as a POSIX
// path does (a Windows path's own string is wide).
class TestPath : public std::filesystem::path {
 public:
  using std::filesystem::path::path;
  TestPath(std::filesystem::path whole)
      : std::filesystem::path(std::move(whole)) {}  // NOLINT(google-explicit-constructor)
  operator std::string() const {                    // NOLINT(google-explicit-constructor)
    const std::u8string text = u8string();
    return {text.begin(), text.end()};
  }
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] TestPath operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

// Renames from over to, as a process that takes no lock may, while other
// processes hold the file at to open: on Windows through the open file
// (which Windows and wine allow where MoveFileExW is refused).
void renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether a file that another process holds open (sharing its deletion)
// can be renamed over in the directory: on POSIX systems and with Windows'
// POSIX semantics it can; wine, as Windows before them, refuses.
bool replacesOpenFiles(const std::filesystem::path& directory);
inline constexpr const char* noReplacingOpenFiles =
    "this system refuses to rename over a file that a process holds open, as a save holds its map: "
    "nobody replaces the locked map, and every save rewrites it in place";

// The text split at line ends; a last line without "\n" counts as a line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace tolva::test
