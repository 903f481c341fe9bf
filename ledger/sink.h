#pragma once

// Where a save's new content goes, piece by piece: a new file, the copy of
// a rewrite in place, or a count of its bytes.

#include <sys/types.h>

#include <string_view>

namespace tolva::ledger {

class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  virtual void write(std::string_view text) = 0;
  // Drops everything written so far: the content is written again from its
  // start (its writer found the old content to lie elsewhere).
  virtual void rewind() = 0;

 protected:
  ~Sink() = default;
};

// Counts what is written.
class Counter final : public Sink {
 public:
  void write(std::string_view text) override { size_ += static_cast<off_t>(text.size()); }
  void rewind() override { size_ = 0; }
  [[nodiscard]] off_t size() const { return size_; }

 private:
  off_t size_ = 0;
};

}  // namespace tolva::ledger
