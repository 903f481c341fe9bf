#pragma once

// The lines of a map file: the tag that begins every line of a prefix's map,
// and entry lines as written and as read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "line_reader.h"

namespace tolva::ledger {

// The text that begins every line of a prefix's map: the prefix trimmed of
// white space, ':' made ';' and ' ' made '_' (so no tag begins with another
// map's tag), and " : " after it. None when the trimmed prefix holds a line
// end, which would split every line of the map in two.
std::optional<std::string> lineTag(std::string_view prefix);

struct ParsedEntry {
  std::uint64_t key;
  std::string_view value;  // valid until the reader moves on
};

// The rest of the current line read as "%lx : %s\n" reads it: the key, a
// colon with optional white space around it, and the value up to the first
// white space. Only a key with a value of one character at least is an
// entry. A NUL byte ends the text, as it ends a C string. Leaves the reader
// inside the line.
std::optional<ParsedEntry> parseEntry(LineReader& reader);

// The same for the rest of a line held whole (its line end included).
std::optional<ParsedEntry> parseEntry(std::string_view rest);

// The bytes that the lines at the start of the held text take, as long as
// each line is held whole (its line end included), does not begin with ':',
// and begins with the tag (ofTheTag) or does not. A save passes a million
// of its map's old lines this way, and a load other maps' lines. The text
// is read up to seven bytes past its end.
std::size_t passLines(std::string_view held, std::string_view tag, bool ofTheTag);

// Reads, from the start of the held text, the map's entry lines as a save
// writes them (the tag, " ", one to sixteen digits, " : ", a value of
// characters that are neither white space nor NUL, the line end), at most
// count of them, into entries, and sets count to how many; returns the bytes
// they take. Stops before any other line, and before a line that the text
// does not hold whole. Such lines read as the other parsers read them, only
// faster: a million of them make a large map. The text is read a word at a
// time, up to seven bytes past its end.
std::size_t readEntriesAsWritten(std::string_view held, std::string_view tag, ParsedEntry* entries, std::size_t& count);

}  // namespace tolva::ledger
