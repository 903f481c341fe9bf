#include "layout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "line_reader.h"
#include "marks.h"

namespace tolva::ledger {
namespace {

// Gathers a line's bytes.
struct Text {
  std::string text;
  void write(std::string_view bytes) { text.append(bytes); }
};

// Sums a line's bytes up into its group.
struct Summing {
  CopySums& sums;
  void write(std::string_view bytes) { sums.add(bytes); }
};

// The rest of the current line, without its line end; with a limit, no more
// than that of it (the rest is skipped).
std::string restOfLine(LineReader& reader, std::size_t limit = std::string::npos) {
  if (limit != std::string::npos) {
    const std::string_view start = reader.peek(limit);
    std::string kept(start.substr(0, std::min(limit, start.find('\n'))));
    reader.skipRest();
    return kept;
  }
  Text line;
  reader.copyRest(line);
  return std::move(line.text);
}

// Whether the line end before a fence at the offset is the fence's rather
// than the content's: where the fence says so (it brought one after a last
// line without it), and where the line it ends is empty, so that a fence
// written after a line end of its own leaves no empty line in the content
// (a content that ends with an empty line loses no more than that).
bool fenceOwnsLineEndBefore(FileSystem& fs, int fd, off_t at, std::string_view fence) {
  const off_t held = std::min<off_t>(at, 2);
  char before[2] = {'\n', '\n'};  // the file's start counts as a line end
  if (held == 0 || !readExactly(fs, fd, before + 2 - held, static_cast<std::size_t>(held), at - held)) return false;
  return before[1] == '\n' && (before[0] == '\n' || ownsLineEndBefore(fence));
}

// A copy whose start line has been read, and the lines after it so far.
struct Candidate {
  CopyStart start;
  off_t linesBegin;
  CopySums sums;
  std::uint64_t lastGroup = 0;  // of its last line so far

  Candidate(CopyStart copyStart, off_t begin) : start(std::move(copyStart)), linesBegin(begin), sums(start.id) {}
};

// A copy that checks out: where its lines lie, and where the rest of the
// file begins.
struct FoundCopy {
  std::string header;
  Extent lines;
  off_t after;
};

// Whether the record seals the candidate's lines: each group it sums up is
// there as it was summed up, or missing as a whole (a map's lines that an
// earlier release's save dropped; the lines of no map it never drops), and
// no other group is there. Returns where the copy's lines end, the line end
// that the copy added to an open last line left out.
std::optional<off_t> sealedEnd(const Candidate& copy, const CopyRecord& record, off_t recordStart) {
  if (record.id != copy.start.id || record.headerSum != Checksum::of(copy.start.header)) return std::nullopt;
  std::map<std::uint64_t, std::uint64_t> found;
  for (const auto& [group, sum] : copy.sums.values()) found.emplace(group, sum);
  std::size_t present = 0;
  for (const auto& [group, sum] : record.groups) {
    const auto line = found.find(group);
    if (line == found.end()) {
      if (group == CopySums::groupOf("")) return std::nullopt;
      continue;
    }
    if (line->second != sum) return std::nullopt;
    ++present;
  }
  if (present != found.size()) return std::nullopt;
  if (!record.lastLineOpen || !found.contains(record.lastGroup)) return recordStart;
  if (copy.lastGroup != record.lastGroup) return std::nullopt;
  return recordStart - 1;
}

}  // namespace

Layout findLayout(FileSystem& fs, int fd, off_t size, off_t from) {
  LineReader reader(fs, fd, Layout{std::nullopt, {{{from, size}, Reading::raw}}});
  std::unique_ptr<Candidate> open;
  std::optional<FoundCopy> last;
  std::optional<Extent> fence;
  while (reader.nextLine()) {
    const off_t at = reader.position();
    const std::string_view head = reader.peek(fenceText.size() + 1);
    const bool noMap = head.starts_with("::");  // before a read moves what head shows
    if (head.starts_with(':') && !noMap) {
      if (head.starts_with(copyStartMark)) {
        std::optional<CopyStart> start = parseCopyStart(restOfLine(reader));
        open.reset();
        if (start) open = std::make_unique<Candidate>(std::move(*start), reader.position());
      } else if (head.starts_with(recordMark)) {
        const std::optional<CopyRecord> record = parseRecord(restOfLine(reader));
        std::optional<off_t> end;
        if (open && record) end = sealedEnd(*open, *record, at);
        if (end) last = FoundCopy{std::move(open->start.header), {open->linesBegin, *end}, reader.position()};
        open.reset();
      } else if (!fence && isFence(head.substr(0, head.find('\n')))) {
        const std::string line = restOfLine(reader, fenceText.size() + 8);
        fence = Extent{fenceOwnsLineEndBefore(fs, fd, at, line) ? at - 1 : at, reader.position()};
        open.reset();
      } else {
        reader.skipRest();
        open.reset();
      }
      continue;
    }
    // Inside a copy there are masked lines only: any other line ends it
    // unsealed (the lines that a save of an earlier release appends after
    // a copy that a crash cut short, for one).
    const LineStart start = reader.lineStartHere();
    if (!open || (!noMap && !isMasked(start))) {
      open.reset();
      reader.skipRest();
      continue;
    }
    open->sums.startLine(noMap ? std::string_view() : reader.peek(start.tag).substr(0, start.tag));
    open->lastGroup = open->sums.currentGroup();
    Summing summing{open->sums};
    if (reader.copyRest(summing)) summing.write("\n");
  }
  if (last)
    return {std::move(last->header), {{last->lines, Reading::unmasked}, {{last->after, size}, Reading::entries}}};
  if (fence) return {std::nullopt, {{{0, fence->begin}, Reading::plain}, {{fence->end, size}, Reading::entries}}};
  return Layout::whole(size);
}

}  // namespace tolva::ledger
