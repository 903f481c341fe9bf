/*
 * Gives tests temporary directories that are removed with their object, whole-file reads and
 * writes in binary mode, a rename that replaces its target, and a line splitter. On Windows the
 * rename works through a handle to the source file, and replacesOpenFiles learns by trying it
 * whether a file that is still open can be replaced. Elsewhere the standard rename serves and the
 * answer is fixed.
 */
#include "files.h"

#ifdef _WIN32
#include <windows.h>

#include "open_file_rename_windows.h"
#endif

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tolva::test {

// A name that nobody took before: the directory is made only where none is.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = parent / ("tolva-test-" + std::to_string(random() % 1000000000000ULL));
    // False means the directory already exists, so a taken name costs one attempt and another is
    // drawn; other errors throw at once.
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("cannot make a directory in " + parent.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing, since an exception leaving a destructor
  // ends the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  // An empty file sets failbit on content here, but str() still returns "".
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing first brings out errors of buffered writes, which the stream's destructor would
  // swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

#ifdef _WIN32
namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

void renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  const HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool renamed =
      file != INVALID_HANDLE_VALUE && tolva::ledger::renameOpenFile(file, std::filesystem::absolute(to).native());
  // Read before CloseHandle, which may overwrite the thread's last error.
  const DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!renamed)
    throw std::runtime_error("cannot rename " + from.string() + " over " + to.string() + ": error " +
                             std::to_string(error));
}

bool replacesOpenFiles(const std::filesystem::path& directory) {
  writeFile(directory / "open", "");
  writeFile(directory / "new", "");
  // Sharing includes deletion; without it this handle itself would make Windows refuse the
  // replacement.
  const HANDLE open =
      CreateFileW((directory / "open").c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  bool replaced = true;
  try {
    renameOver(directory / "new", directory / "open");
  } catch (const std::runtime_error&) {
    replaced = false;
  }
  CloseHandle(open);
  std::error_code ignored;
  std::filesystem::remove(directory / "open", ignored);
  std::filesystem::remove(directory / "new", ignored);
  return replaced;
}
#else
void renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::rename(from, to);
}

bool replacesOpenFiles(const std::filesystem::path& /*directory*/) { return true; }
#endif

// A newline ends a line rather than separating two: "a\n\nb\n" gives "a", "", "b", and empty text
// gives no lines. A '\r' stays in its line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace tolva::test
