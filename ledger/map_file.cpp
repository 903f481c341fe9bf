// The map file: a load reads one map's lines from it, a save writes them
// back with the other maps' lines, through one file system (the real one,
// or a test's).

#include "map_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "entry_lines.h"
#include "line_format.h"
#include "line_reader.h"
#include "map.h"
#include "place.h"
#include "replace.h"
#include "sink.h"

namespace tolva::ledger {
namespace {

// A map being filled by a load: owns the map and its values until released,
// so that a load that fails leaves nothing allocated. The entries go into
// their buckets as they are read, and into the index once all are read
// (map.h).
class LoadingMap {
 public:
  LoadingMap() : map_(initLedger()) {
    if (map_ == nullptr) throw std::bad_alloc();
  }
  LoadingMap(const LoadingMap&) = delete;
  LoadingMap& operator=(const LoadingMap&) = delete;
  ~LoadingMap() {
    if (map_ == nullptr) return;
    forEachEntry(*map_, [](const LedgerEntry& entry) { std::free(entry.value); });
    Ledger_dispose(map_);
  }

  void put(std::uint64_t key, std::string_view value) {
    auto* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    if (!appendUnindexed(*map_, key, copy)) {
      std::free(copy);
      throw std::bad_alloc();
    }
  }

  // Room for about count entries at once, so that the buckets do not grow
  // step by step.
  void expect(std::size_t count) { static_cast<void>(reserveBuckets(*map_, count)); }

  // In the order of the lines: a later line wins over an earlier one with
  // the same key.
  Ledger* release() {
    if (!indexAppended(*map_, [](char* value) { std::free(value); })) throw std::bad_alloc();
    return std::exchange(map_, nullptr);
  }

 private:
  Ledger* map_;
};

// How many of the map's lines a file of the given size holds, judged by the
// lines read ahead: the share of the map's lines there, over the whole.
std::size_t expectedEntries(std::string_view ahead, const std::string& tag, off_t contentSize) {
  if (ahead.empty()) return 0;
  std::size_t lines = ahead.starts_with(tag) ? 1 : 0;
  const std::string lineStart = "\n" + tag;
  for (std::size_t at = ahead.find(lineStart); at != std::string_view::npos; at = ahead.find(lineStart, at + 1))
    ++lines;
  return static_cast<std::size_t>(static_cast<double>(lines) / static_cast<double>(ahead.size()) *
                                  static_cast<double>(contentSize));
}

// Stores the map's entry lines that start the reader's held bytes, read as
// a save writes them; false when there are none.
bool readEntriesInBulk(LineReader& reader, const std::string& tag, LoadingMap& map) {
  constexpr std::size_t batch = 64;
  bool read = false;
  for (std::size_t count = batch; count == batch;) {
    ParsedEntry entries[batch];
    const std::size_t bytes = readEntriesAsWritten(reader.readAhead(), tag, entries, count);
    for (std::size_t i = 0; i < count; ++i) map.put(entries[i].key, entries[i].value);
    reader.advance(bytes);
    read = read || count > 0;
  }
  return read;
}

Ledger* loadMap(FileSystem& fs, const char* fileName, const std::string& tag, std::string_view header, bool doLock) {
  const Place place = resolve(fs, fileName);
  FileStatus status;
  const UniqueFd file =
      doLock ? openLocked(fs, place, Opening::read, status) : openRegular(fs, place, Opening::read, status);
  LineReader reader(fs, file.get(), status.size);
  for (;;) {
    LoadingMap map;
    if (!reader.consume(header)) {
      if (reader.startOver()) continue;
      throwIoError(EINVAL);
    }
    // The first block read tells how many entries to expect.
    if (reader.nextLine()) {
      map.expect(expectedEntries(reader.readAhead(), tag, status.size));
      do {
        if (reader.peek(tag.size()).starts_with(tag)) {
          reader.advance(tag.size());
          if (const std::optional<ParsedEntry> entry = parseEntry(reader)) map.put(entry->key, entry->value);
        }
        reader.skipRest();
        // The lines that follow, while the reader holds them whole: runs of
        // the map's lines as a save writes them, and other maps' lines,
        // passed over.
        for (bool moved = true; moved;) {
          moved = readEntriesInBulk(reader, tag, map);
          const std::size_t passed = passLines(reader.linesAhead(), tag, false);
          reader.advance(passed);
          moved = passed > 0 || moved;
        }
      } while (reader.nextLine());
    }
    if (reader.startOver()) continue;
    return map.release();
  }
}

// A save's new content: the header, the lines of other maps kept from the
// old content (when it begins with the header), and the map's entry lines.
struct Content {
  std::string_view header;
  const std::string& tag;
  const EntryLines& entries;
};

// Writes the new content from the old content that the reader reads: a kept
// line is written without its line end, which follows when the next kept
// line does.
void writeContent(Sink& out, LineReader& old, const Content& content) {
  for (;;) {
    out.write(content.header);
    bool written = false;  // a kept line was written up to its line end
    bool ended = false;    // ... which it has in the old content
    if (old.consume(content.header)) {
      while (old.nextLine()) {
        if (old.peek(content.tag.size()).starts_with(content.tag)) {
          old.skipRest();
          old.advance(passLines(old.linesAhead(), content.tag, true));
          continue;
        }
        if (written) out.write("\n");
        ended = old.copyRest(out);
        written = true;
      }
    }
    if (old.startOver()) {
      out.rewind();
      continue;
    }
    // Without a line end, the first entry would join the last line and be lost.
    if (written && (ended || !content.entries.empty())) out.write("\n");
    content.entries.writeTo(out);
    return;
  }
}

// A save that finds the map replaced behind the lock (by a process that
// does not take it) starts over this many times in all, and then fails.
constexpr int saveAttempts = 16;

// A save that fails leaves no map file that it created: an empty one would
// fail every later load. Only the name that still refers to it is removed,
// and only under the lock: a save that failed while it waited for the lock
// leaves the file to the process that holds it, which saves into it.
void removeCreated(FileSystem& fs, const Place& place, const FileStatus& created) {
  const int saved = errno;
  try {
    if (namesFile(fs, place, created)) static_cast<void>(fs.unlinkAt(place.directory.get(), place.name.c_str()));
  } catch (const IoError&) {  // the save's own failure is the one to report
  }
  errno = saved;
}

void saveMap(FileSystem& fs, const Ledger& map, const char* fileName, const std::string& tag, std::string_view header) {
  const Place place = resolve(fs, fileName);
  const EntryLines entries(map, tag);
  const Content content{header, tag, entries};
  for (int attempt = 1;; ++attempt) {
    FileStatus locked;
    bool created = false;
    const UniqueFd file = openLocked(fs, place, Opening::create, locked, &created);
    const NewContent newContent{header, [&](Sink& out) {
                                  LineReader old(fs, file.get(), locked.size);
                                  writeContent(out, old, content);
                                }};
    try {
      if (replaceContent(fs, place, file.get(), locked, newContent)) return;
    } catch (...) {
      if (created) removeCreated(fs, place, locked);
      throw;
    }
    if (attempt == saveAttempts) throwIoError(EAGAIN);
  }
}

}  // namespace

// The exported entry points: failures that the code expects become the
// failure result, with their errno; anything else is a fault and ends the
// program.

Ledger* loadLedger(FileSystem& fs, const char* fileName, const char* prefix, const char* header, int doLock) {
  if (fileName == nullptr || prefix == nullptr || header == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    if (tag) return loadMap(fs, fileName, *tag, header, doLock != 0);
    errno = EINVAL;
  } catch (const IoError& error) {
    errno = error.error;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return nullptr;
}

int saveLedger(FileSystem& fs, const Ledger* map, const char* fileName, const char* prefix, const char* header) {
  if (map == nullptr || fileName == nullptr || prefix == nullptr || header == nullptr) {
    errno = EINVAL;
    return -1;
  }
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    if (tag) {
      saveMap(fs, *map, fileName, *tag, header);
      return 0;
    }
    errno = EINVAL;
  } catch (const IoError& error) {
    errno = error.error;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return -1;
}

}  // namespace tolva::ledger

Ledger* Ledger_load(const char* fileName, const char* prefix, const char* header, int doLock) {
  return tolva::ledger::loadLedger(tolva::ledger::systemFileSystem(), fileName, prefix, header, doLock);
}

int Ledger_save(const Ledger* map, const char* fileName, const char* prefix, const char* header) {
  return tolva::ledger::saveLedger(tolva::ledger::systemFileSystem(), map, fileName, prefix, header);
}
