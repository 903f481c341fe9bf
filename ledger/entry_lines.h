#pragma once

// A map's entry lines as a save writes them: in enumeration order, each as
// "%s %lx : %s\n" prints it from the line tag, the key and the value, put
// together in blocks that go straight into the save's output.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "map.h"

namespace tolva::ledger {

class EntryLines {
 public:
  EntryLines(const Ledger& map, const std::string& tag);

  [[nodiscard]] bool empty() const { return map_.size == 0; }

  // Passes every line to out.write(), in blocks. A value that holds a line
  // end would add lines to other maps: it fails the save (EINVAL).
  template <typename Out>
  void writeTo(Out& out) const {
    Blocks blocks(*this);
    for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) out.write(block);
  }

 private:
  // The lines from the first entry on, a block at a time; a value too long
  // for a block comes as a block of its own.
  class Blocks {
   public:
    explicit Blocks(const EntryLines& lines);
    // The next block; empty after the last.
    std::string_view next();

   private:
    const Ledger& map_;
    const std::string& tag_;
    std::string start_;      // of every line: the tag and a space
    char startBlock_[32]{};  // the same, when it fits
    std::size_t size_;
    std::unique_ptr<char[]> block_;
    int bucket_ = 0;
    int index_ = 0;
    std::string_view longValue_;  // the rest of a value that did not fit
    bool lineEndDue_ = false;     // after it
  };

  const Ledger& map_;
  const std::string& tag_;
};

}  // namespace tolva::ledger
