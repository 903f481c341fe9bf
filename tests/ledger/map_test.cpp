// The map in memory: the order in which keys are enumerated (bucket by
// bucket, then by position, with removal moving a bucket's last entry into
// the gap), what put and remove hand back, and a long random run against a
// plain model of the bucket design.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "ledger_support.h"

namespace tolva::test {
namespace {

std::vector<std::uint64_t> keysOf(const Ledger* map) {
  std::vector<std::uint64_t> keys;
  for (const auto& entry : entriesOf(map)) keys.push_back(entry.first);
  return keys;
}

struct OrderCase {
  const char* name;
  std::vector<std::uint64_t> put;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> order;
};

class EnumerationOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EnumerationOrder, ByBucketThenPosition) {
  const OrderCase& c = GetParam();
  BuiltMap map;
  for (std::uint64_t key : c.put) map.put(key, "v");
  for (std::uint64_t key : c.removed) EXPECT_STREQ(Ledger_remove(map.get(), key), "v");
  EXPECT_EQ(keysOf(map.get()), c.order);
  EXPECT_EQ(Ledger_size(map.get()), static_cast<int>(c.order.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationOrder,
    ::testing::Values(
        // Buckets 8 and 31.
        OrderCase{"LowBucketFirst", {0x1f, 0x12345678}, {}, {0x12345678, 0x1f}},
        // Both in bucket 3, in the order stored.
        OrderCase{"SharedBucketKeepsInsertionOrder", {0x0201, 0x0102}, {}, {0x0201, 0x0102}},
        // The upper half never counts for the bucket, but does for the key.
        OrderCase{
            "UpperHalfIsPartOfTheKey", {0x100000000, 0, 0xffffffff00000000}, {}, {0x100000000, 0, 0xffffffff00000000}},
        // The last entry of the bucket moves into the gap.
        OrderCase{"RemovalMovesTheLastEntry", {0x0102, 0x0201, 0x0300}, {0x0102}, {0x0300, 0x0201}},
        OrderCase{"RemovingTheLastEntry", {0x0102, 0x0201, 0x0300}, {0x0300}, {0x0102, 0x0201}},
        OrderCase{"RemovingEverything", {0x0102, 0x0201, 7}, {7, 0x0201, 0x0102}, {}},
        // A ninth key in one bucket grows that bucket only.
        OrderCase{"GrowingOneBucket",
                  {0x500000000, 0x400000000, 0x300000000, 0x200000000, 0x100000000, 0, 0x600000000, 0x700000000,
                   0x800000000, 1},
                  {0x400000000},
                  {0x500000000, 0x800000000, 0x300000000, 0x200000000, 0x100000000, 0, 0x600000000, 0x700000000, 1}}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

TEST(LedgerMap, PutHandsBackTheDisplacedValueAndKeepsThePosition) {
  BuiltMap map({{0x0102, "a"}, {0x0201, "b"}});
  EXPECT_STREQ(map.put(0x0102, "c"), "a");
  EXPECT_EQ(entriesOf(map.get()), (Entries{{0x0102, "c"}, {0x0201, "b"}}));
  EXPECT_STREQ(Ledger_get(map.get(), 0x0102), "c");
  EXPECT_EQ(Ledger_get(map.get(), 0x0103), nullptr);
}

TEST(LedgerMap, PuttingNullRemoves) {
  BuiltMap map({{5, "a"}});
  EXPECT_STREQ(Ledger_put(map.get(), 5, nullptr), "a");
  EXPECT_EQ(Ledger_put(map.get(), 5, nullptr), nullptr);
  EXPECT_EQ(Ledger_remove(map.get(), 5), nullptr);
  EXPECT_EQ(Ledger_size(map.get()), 0);
}

TEST(LedgerMap, EmptyMapGivesArraysOfNoElements) {
  Ledger* map = initLedger();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Ledger_size(map), 0);
  std::uint64_t* keys = Ledger_keyArray(map);
  char** values = Ledger_valueArray(map);
  EXPECT_NE(keys, nullptr);
  EXPECT_NE(values, nullptr);
  std::free(keys);
  std::free(values);
  Ledger_dispose(map);
  Ledger_dispose(nullptr);
}

// The bucket design written out plainly: 256 arrays scanned from the start.
class ModelMap {
 public:
  char* put(std::uint64_t key, char* value) {
    auto& bucket = buckets_[bucketOf(key)];
    for (auto& entry : bucket)
      if (entry.first == key) return std::exchange(entry.second, value);
    bucket.emplace_back(key, value);
    return nullptr;
  }
  char* remove(std::uint64_t key) {
    auto& bucket = buckets_[bucketOf(key)];
    for (auto& entry : bucket) {
      if (entry.first != key) continue;
      char* value = entry.second;
      entry = bucket.back();
      bucket.pop_back();
      return value;
    }
    return nullptr;
  }
  [[nodiscard]] char* get(std::uint64_t key) const {
    for (const auto& entry : buckets_[bucketOf(key)])
      if (entry.first == key) return entry.second;
    return nullptr;
  }
  [[nodiscard]] std::vector<std::pair<std::uint64_t, char*>> entries() const {
    std::vector<std::pair<std::uint64_t, char*>> all;
    for (const auto& bucket : buckets_) all.insert(all.end(), bucket.begin(), bucket.end());
    return all;
  }

 private:
  static int bucketOf(std::uint64_t key) { return static_cast<int>((key ^ key >> 8 ^ key >> 16 ^ key >> 24) & 0xff); }
  std::array<std::vector<std::pair<std::uint64_t, char*>>, 256> buckets_;
};

std::vector<std::pair<std::uint64_t, char*>> rawEntries(const Ledger* map) {
  std::vector<std::pair<std::uint64_t, char*>> entries;
  entries.reserve(static_cast<std::size_t>(Ledger_size(map)));
  std::uint64_t* keys = Ledger_keyArray(map);
  char** values = Ledger_valueArray(map);
  for (int i = 0; i < Ledger_size(map); ++i) entries.emplace_back(keys[i], values[i]);
  std::free(keys);
  std::free(values);
  return entries;
}

// Long runs of puts and removes, with many keys in one bucket and the map
// growing and shrinking through its index sizes: every result and, now and
// then, the whole enumeration must match the model.
TEST(LedgerMap, MatchesTheBucketModelOverARandomRun) {
  std::mt19937_64 random(2024);
  std::vector<std::uint64_t> pool;
  for (std::uint64_t i = 0; i < 3000; ++i) pool.push_back(i << 32 | 0x77);  // one bucket
  for (int i = 0; i < 3000; ++i) pool.push_back(random());
  for (std::uint64_t i = 0; i < 300; ++i) pool.push_back(i);
  static char values[4][2] = {"a", "b", "c", "d"};

  Ledger* map = initLedger();
  ModelMap model;
  for (int step = 0; step < 400000; ++step) {
    const std::uint64_t key = pool[random() % pool.size()];
    // Phases that favour putting and phases that favour removing.
    const bool filling = (step / 50000) % 2 == 0;
    const auto op = static_cast<unsigned>(random() % 10);
    if (op < (filling ? 6u : 3u)) {
      char* value = values[random() % 4];
      ASSERT_EQ(Ledger_put(map, key, value), model.put(key, value)) << "step " << step;
    } else if (op < 9) {
      ASSERT_EQ(Ledger_remove(map, key), model.remove(key)) << "step " << step;
    } else {
      ASSERT_EQ(Ledger_get(map, key), model.get(key)) << "step " << step;
    }
    if (step % 10000 == 0) {
      ASSERT_EQ(rawEntries(map), model.entries()) << "step " << step;
    }
  }
  EXPECT_EQ(rawEntries(map), model.entries());
  Ledger_dispose(map);
}

}  // namespace
}  // namespace tolva::test
