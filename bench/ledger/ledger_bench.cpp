// The ledger map and its file, measured in one run against the references
// they must keep up with: std::unordered_map<uint64_t, char*> for put, get
// and remove; for a save, the same bytes written into a new file and synced
// (the least any save does), and cp with an fsync of the copy; for a load,
// the file read into fresh memory and each value copied into a buffer of its
// own (the least a load does, the interface handing over values that way).
// After the table the ratios are printed beside their targets, then the
// file's, then the load and the save of the ledger on its POSIX fallbacks
// beside this build's (each timed in a process of its own, by this program
// and by the same program linked with that form), then the peak memory of a
// process that only loads the file.
//
//   ledger_bench [--benchmark_... flags]   (five repetitions unless told otherwise)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tolva/ledger.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t bigCount = 1'000'000;
constexpr std::size_t oneBucketCount = 100'000;
constexpr const char* filePrefix = "bench";
constexpr const char* fileHeader = "ledger bench 1\n";

char sharedValue[] = "value";

// Distinct random keys, in insertion order and in a second, unrelated order
// for lookups and removals.
struct KeySet {
  std::vector<std::uint64_t> insertOrder;
  std::vector<std::uint64_t> lookupOrder;
};

KeySet makeKeySet(std::size_t count, bool oneBucket, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::unordered_set<std::uint64_t> seen;
  KeySet keys;
  while (keys.insertOrder.size() < count) {
    // Keys that differ only in their upper 32 bits all share one bucket.
    const std::uint64_t key = oneBucket ? (random() << 32 | 0x2a) : random();
    if (seen.insert(key).second) keys.insertOrder.push_back(key);
  }
  keys.lookupOrder = keys.insertOrder;
  std::shuffle(keys.lookupOrder.begin(), keys.lookupOrder.end(), random);
  return keys;
}

struct LedgerMap {
  Ledger* map = initLedger();
  LedgerMap() = default;
  LedgerMap(const LedgerMap&) = delete;
  LedgerMap& operator=(const LedgerMap&) = delete;
  ~LedgerMap() { Ledger_dispose(map); }
  void put(std::uint64_t key, char* value) { Ledger_put(map, key, value); }
  char* get(std::uint64_t key) const { return Ledger_get(map, key); }
  char* remove(std::uint64_t key) { return Ledger_remove(map, key); }
};

struct StdMap {
  std::unordered_map<std::uint64_t, char*> map;
  void put(std::uint64_t key, char* value) { map.insert_or_assign(key, value); }
  char* get(std::uint64_t key) const {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
  }
  char* remove(std::uint64_t key) {
    const auto found = map.find(key);
    if (found == map.end()) return nullptr;
    char* value = found->second;
    map.erase(found);
    return value;
  }
};

template <typename Map>
void fill(Map& map, const KeySet& keys) {
  for (std::uint64_t key : keys.insertOrder) map.put(key, sharedValue);
}

template <typename Map>
void putAll(benchmark::State& state, const KeySet& keys) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto map = std::make_unique<Map>();
      state.ResumeTiming();
      fill(*map, keys);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.insertOrder.size()));
}

template <typename Map>
void getAll(benchmark::State& state, const KeySet& keys) {
  Map map;
  fill(map, keys);
  for (auto _ : state) {
    std::uintptr_t sum = 0;
    for (std::uint64_t key : keys.lookupOrder) sum += reinterpret_cast<std::uintptr_t>(map.get(key));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.lookupOrder.size()));
}

template <typename Map>
void removeAll(benchmark::State& state, const KeySet& keys) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto map = std::make_unique<Map>();
      fill(*map, keys);
      state.ResumeTiming();
      for (std::uint64_t key : keys.lookupOrder) benchmark::DoNotOptimize(map->remove(key));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.lookupOrder.size()));
}

void freeMap(Ledger* map) {
  char** values = Ledger_valueArray(map);
  for (int i = 0; i < Ledger_size(map); ++i) std::free(values[i]);
  std::free(values);
  Ledger_dispose(map);
}

// Runs a program and returns its exit status.
int runChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where each value lies in the file's bytes.
struct Span {
  std::size_t offset;
  std::size_t length;
};

std::vector<Span> valueSpans(const std::string& content) {
  std::vector<Span> spans;
  const std::string marker = " : ";
  for (std::size_t line = content.find('\n') + 1; line < content.size();) {
    const std::size_t end = content.find('\n', line);
    const std::size_t value = content.rfind(marker, end) + marker.size();
    spans.push_back({value, end - value});
    line = end + 1;
  }
  return spans;
}

// The file of the save and load benchmarks: one map of a million entries.
struct FileFixture {
  std::filesystem::path directory;
  std::string file;
  std::string copy;
  std::string written;  // the file's bytes, written anew
  Ledger* map = initLedger();
  std::vector<std::string> values;
  std::string content;      // the file's bytes
  std::vector<Span> spans;  // its values
  std::vector<char*> copies;

  FileFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ledger-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory = pattern;
    file = (directory / "map").string();
    copy = (directory / "map.copy").string();
    written = (directory / "map.written").string();
    const KeySet keys = makeKeySet(bigCount, false, 7);
    values.reserve(bigCount);
    char value[32];
    for (std::size_t i = 0; i < bigCount; ++i) {
      std::snprintf(value, sizeof value, "v%zu", i * 7919 % 10'000'000);
      values.emplace_back(value);
    }
    for (std::size_t i = 0; i < bigCount; ++i) Ledger_put(map, keys.insertOrder[i], values[i].data());
    if (Ledger_save(map, file.c_str(), filePrefix, fileHeader) != 0) std::abort();
    std::FILE* in = std::fopen(file.c_str(), "rb");
    content.resize(std::filesystem::file_size(file));
    if (in == nullptr || std::fread(content.data(), 1, content.size(), in) != content.size()) std::abort();
    std::fclose(in);
    spans = valueSpans(content);
    copies.resize(spans.size());
  }
  FileFixture(const FileFixture&) = delete;
  FileFixture& operator=(const FileFixture&) = delete;
  ~FileFixture() {
    Ledger_dispose(map);
    std::filesystem::remove_all(directory);
  }
};

FileFixture& fileFixture() {
  static FileFixture fixture;
  return fixture;
}

// The file's operations are measured in rounds of one run of each, in turn,
// so that the other work of a shared machine weighs on an operation and its
// reference alike; a ratio is the median of the rounds' ratios.
constexpr int fileRounds = 15;

// The time of one run in milliseconds; negative when the run failed. Each
// run starts with the memory that earlier runs freed given back, so that no
// run takes over another's warm pages: a load and the copying of its values
// allocate alike.
double timed(const std::function<bool()>& run) {
  malloc_trim(0);
  const auto start = std::chrono::steady_clock::now();
  const bool succeeded = run();
  const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
  return succeeded ? time.count() : -1;
}

bool syncCopy(const FileFixture& f) {
  const int fd = open(f.copy.c_str(), O_WRONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  return synced;
}

// cp of the map file, followed by an fsync of the copy, as a save syncs what
// it wrote.
bool copyAndSync(const FileFixture& f) { return runChild({"/bin/cp", f.file, f.copy}) == 0 && syncCopy(f); }

// The least a save does: its bytes written into a new file, in blocks of a
// save's size, and synced.
bool writeAndSync(const FileFixture& f) {
  const int fd = open(f.written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  constexpr std::size_t block = std::size_t{1} << 18;
  bool written = true;
  for (std::size_t at = 0; written && at < f.content.size(); at += block) {
    const std::size_t n = std::min(block, f.content.size() - at);
    written = write(fd, f.content.data() + at, n) == static_cast<ssize_t>(n);
  }
  const bool synced = written && fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

// The least a load does: the file read into memory new to the process, and
// each value copied into a buffer of its own, which the caller frees.
bool readAndCopy(FileFixture& f) {
  const int fd = open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char* bytes = static_cast<char*>(std::malloc(f.content.size()));
  std::size_t got = 0;
  for (ssize_t n = 1; bytes != nullptr && n > 0 && got < f.content.size(); got += static_cast<std::size_t>(n))
    n = read(fd, bytes + got, f.content.size() - got);
  close(fd);
  if (bytes == nullptr || got != f.content.size()) return false;
  for (std::size_t i = 0; i < f.spans.size(); ++i) {
    char* value = static_cast<char*>(std::malloc(f.spans[i].length + 1));
    std::memcpy(value, bytes + f.spans[i].offset, f.spans[i].length);
    value[f.spans[i].length] = '\0';
    f.copies[i] = value;
  }
  std::free(bytes);
  return true;
}

struct FileRound {
  double save, writeAndSync, copyAndSync, load, readAndCopy;
};

// Each operation beside its references; what they leave behind is undone
// outside the times.
FileRound fileRound(FileFixture& f) {
  FileRound round{};
  round.save = timed([&] { return Ledger_save(f.map, f.file.c_str(), filePrefix, fileHeader) == 0; });
  round.writeAndSync = timed([&] { return writeAndSync(f); });
  std::filesystem::remove(f.written);
  round.copyAndSync = timed([&] { return copyAndSync(f); });
  Ledger* loaded = nullptr;
  round.load = timed([&] {
    loaded = Ledger_load(f.file.c_str(), filePrefix, fileHeader, 1);
    return loaded != nullptr && static_cast<std::size_t>(Ledger_size(loaded)) == bigCount;
  });
  if (loaded != nullptr) freeMap(loaded);
  round.readAndCopy = timed([&] { return readAndCopy(f); });
  for (char* value : f.copies) std::free(value);
  return round;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The name as registered, without the "/real_time" that the library adds.
std::string baseName(const benchmark::BenchmarkReporter::Run& run) {
  std::string name = run.run_name.str();
  const std::string added = "/real_time";
  if (name.ends_with(added)) name.resize(name.size() - added.size());
  return name;
}

// Keeps the console table and remembers each benchmark's median time.
class Recorder : public benchmark::ConsoleReporter {
 public:
  Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) samples_[baseName(run)].push_back(run.GetAdjustedRealTime());
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[baseName(run)] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the repetitions; negative when the benchmark did not run.
  [[nodiscard]] double time(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    const auto found = samples_.find(name);
    if (found == samples_.end()) return -1;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

struct Ratio {
  const char* what;
  std::string measured;
  std::string reference;
  double target;
};

void printRatio(const char* what, double value, double target) {
  std::printf("%-36s %10.2f  <= %5.1f  %s\n", what, value, target, value <= target ? "ok" : "MISSED");
}

void printRatios(const Recorder& recorder) {
  const std::string big = std::to_string(bigCount), small = std::to_string(oneBucketCount);
  const std::vector<Ratio> ratios = {
      {"put, random keys", "put/ledger/random/" + big, "put/std::unordered_map/random/" + big, 2},
      {"get, random keys", "get/ledger/random/" + big, "get/std::unordered_map/random/" + big, 2},
      {"remove, random keys", "remove/ledger/random/" + big, "remove/std::unordered_map/random/" + big, 2},
      {"put, one-bucket keys", "put/ledger/one-bucket/" + small, "put/std::unordered_map/one-bucket/" + small, 2},
      {"get, one-bucket keys", "get/ledger/one-bucket/" + small, "get/std::unordered_map/one-bucket/" + small, 2},
      {"remove, one-bucket keys", "remove/ledger/one-bucket/" + small, "remove/std::unordered_map/one-bucket/" + small,
       2},
      {"put, one-bucket vs random keys", "put/ledger/one-bucket/" + small, "put/ledger/random/" + small, 1.5},
      {"get, one-bucket vs random keys", "get/ledger/one-bucket/" + small, "get/ledger/random/" + small, 1.5},
      {"remove, one-bucket vs random keys", "remove/ledger/one-bucket/" + small, "remove/ledger/random/" + small, 1.5},
  };
  std::printf("\n%-36s %10s  %8s  %s\n", "ratio (time / reference time)", "measured", "target", "");
  for (const Ratio& ratio : ratios) {
    const double measured = recorder.time(ratio.measured), reference = recorder.time(ratio.reference);
    if (measured >= 0 && reference >= 0) printRatio(ratio.what, measured / reference, ratio.target);
  }
}

// The file rounds: the median time of each operation, then its ratios.
void printFileRatios() {
  FileFixture& f = fileFixture();
  std::vector<FileRound> rounds;
  for (int i = 0; i < fileRounds; ++i) rounds.push_back(fileRound(f));
  const auto column = [&](double FileRound::*field) {
    std::vector<double> values;
    for (const FileRound& round : rounds) values.push_back(round.*field);
    return values;
  };
  const auto ratios = [&](double FileRound::*measured, double FileRound::*reference) {
    std::vector<double> values;
    for (const FileRound& round : rounds) values.push_back(round.*measured / round.*reference);
    return median(values);
  };
  for (const FileRound& round : rounds)
    if (round.save < 0 || round.writeAndSync < 0 || round.copyAndSync < 0 || round.load < 0 || round.readAndCopy < 0) {
      std::printf("file rounds: an operation failed\n");
      return;
    }
  std::printf(
      "\nfile of %zu entries (%.1f MiB), median of %d rounds: save %.1f ms, write and fsync %.1f ms, "
      "cp and fsync %.1f ms; load %.1f ms, read and copy the values %.1f ms\n",
      bigCount, static_cast<double>(f.content.size()) / (1024.0 * 1024.0), fileRounds, median(column(&FileRound::save)),
      median(column(&FileRound::writeAndSync)), median(column(&FileRound::copyAndSync)),
      median(column(&FileRound::load)), median(column(&FileRound::readAndCopy)));
  printRatio("save vs write and fsync", ratios(&FileRound::save, &FileRound::writeAndSync), 2.5);
  printRatio("save vs cp and fsync", ratios(&FileRound::save, &FileRound::copyAndSync), 3);
  printRatio("load vs read and copy the values", ratios(&FileRound::load, &FileRound::readAndCopy), 1.4);
}

// Runs a program and reads the number it prints; negative when it fails.
double childNumber(const std::string& command) {
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double number = -1;
  if (std::fscanf(child, "%lf", &number) != 1) number = -1;
  return pclose(child) == 0 ? number : -1;
}

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The command line that runs the program with the arguments, each quoted
// (put together by appending: g++ 12 takes a chain of + for an overlap).
std::string commandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = "'";
  command.append(program).append("'");
  for (const std::string& argument : arguments) command.append(" '").append(argument).append("'");
  return command;
}

// A child mode: the time of one load or one save of the file, after a load
// that is not timed for the save.
int timeOperation(const std::string& operation, const char* file) {
  Ledger* map = operation == "save" ? Ledger_load(file, filePrefix, fileHeader, 1) : nullptr;
  if (operation == "save" && map == nullptr) return 1;
  double time = -1;
  if (operation == "save") {
    time = timed([&] { return Ledger_save(map, file, filePrefix, fileHeader) == 0; });
  } else {
    time = timed([&] {
      map = Ledger_load(file, filePrefix, fileHeader, 1);
      return map != nullptr && static_cast<std::size_t>(Ledger_size(map)) == bigCount;
    });
  }
  if (map != nullptr) freeMap(map);
  std::printf("%.3f\n", time);
  return time < 0 ? 1 : 0;
}

// The load and the save of the ledger on its POSIX fallbacks, beside this
// build's, in rounds of one of each in turn; a ratio is the median of the
// rounds' ratios.
void printFallbackTimes() {
#ifdef LEDGER_BENCH_PORTABLE
  // One load or save of the file ("load" or "save") in a child process of
  // the program, which times it as timed() does.
  const auto childMilliseconds = [](const std::string& program, const char* operation, const std::string& file) {
    return childNumber(commandLine(program, {std::string("--time-") + operation, file}));
  };
  FileFixture& f = fileFixture();
  std::vector<double> save, portableSave, load, portableLoad, saveRatios, loadRatios;
  for (int i = 0; i < fileRounds; ++i) {
    save.push_back(childMilliseconds(selfPath(), "save", f.file));
    portableSave.push_back(childMilliseconds(LEDGER_BENCH_PORTABLE, "save", f.file));
    load.push_back(childMilliseconds(selfPath(), "load", f.file));
    portableLoad.push_back(childMilliseconds(LEDGER_BENCH_PORTABLE, "load", f.file));
    if (std::min({save.back(), portableSave.back(), load.back(), portableLoad.back()}) < 0) {
      std::printf("\nPOSIX fallbacks: a child process failed\n");
      return;
    }
    saveRatios.push_back(portableSave.back() / save.back());
    loadRatios.push_back(portableLoad.back() / load.back());
  }
  std::printf(
      "\nPOSIX fallbacks beside this build, median of %d rounds, each run in a process of its own: "
      "save %.1f ms against %.1f ms (ratio %.2f), load %.1f ms against %.1f ms (ratio %.2f)\n",
      fileRounds, median(portableSave), median(save), median(saveRatios), median(portableLoad), median(load),
      median(loadRatios));
#endif
}

// The peak resident memory of this process since it started (VmHWM), in
// KiB. The kernel resets it at exec; the ru_maxrss of a child is no use here,
// because it carries over the high-water mark of the large process that
// spawned it.
long peakKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// Runs this program in one of its child modes and reads the peak it prints.
double childPeakMib(const std::vector<std::string>& arguments) {
  const double kib = childNumber(commandLine(selfPath(), arguments));
  return kib >= 0 ? kib / 1024.0 : -1;
}

// The peak memory of a process that only loads the file, beside one that
// loads nothing, against three times the file's size plus 64 MiB.
void printLoadMemory() {
  FileFixture& f = fileFixture();
  const double baseline = childPeakMib({"--idle"}), peak = childPeakMib({"--load-only", f.file});
  if (baseline < 0 || peak < 0) {
    std::printf("load memory: the child processes failed\n");
    return;
  }
  const double fileSize = static_cast<double>(std::filesystem::file_size(f.file)) / (1024.0 * 1024.0);
  const double limit = 3 * fileSize + 64;
  std::printf(
      "\nload memory: file %.1f MiB (%zu entries); peak RSS of a loading process %.1f MiB, baseline %.1f MiB, "
      "growth %.1f MiB; limit 3 x file + 64 = %.1f MiB  %s\n",
      fileSize, bigCount, peak, baseline, peak - baseline, limit, peak - baseline <= limit ? "ok" : "MISSED");
}

void registerMapBenchmarks(const char* kind, std::size_t count, bool oneBucket) {
  // Built once and kept for the whole run; benchmarks refer to them.
  const auto* keys = new KeySet(makeKeySet(count, oneBucket, 42 + count));
  const std::string suffix = std::string("/") + kind + "/" + std::to_string(count);
  const auto add = [&](const std::string& name, auto function) {
    benchmark::RegisterBenchmark(name.c_str(), [function, keys](benchmark::State& state) { function(state, *keys); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  add("put/ledger" + suffix, putAll<LedgerMap>);
  add("put/std::unordered_map" + suffix, putAll<StdMap>);
  add("get/ledger" + suffix, getAll<LedgerMap>);
  add("get/std::unordered_map" + suffix, getAll<StdMap>);
  add("remove/ledger" + suffix, removeAll<LedgerMap>);
  add("remove/std::unordered_map" + suffix, removeAll<StdMap>);
}

}  // namespace

int main(int argc, char** argv) {
  // The child processes of the memory measurement.
  if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) {
    std::printf("%ld\n", peakKib());
    return 0;
  }
  if (argc == 3 && (std::strcmp(argv[1], "--time-load") == 0 || std::strcmp(argv[1], "--time-save") == 0))
    return timeOperation(argv[1] + std::strlen("--time-"), argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--load-only") == 0) {
    if (Ledger_load(argv[2], filePrefix, fileHeader, 1) == nullptr) return 1;
    std::printf("%ld\n", peakKib());
    return 0;
  }

  // Other processes on the machine make single runs noisy: the ratios are
  // taken between medians of three runs, and only the summaries shown,
  // unless the command line says otherwise.
  std::vector<char*> arguments(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char summariesOnly[] = "--benchmark_display_aggregates_only=true";
  if (std::none_of(argv, argv + argc, [](const char* arg) { return std::strstr(arg, "repetitions") != nullptr; })) {
    arguments.push_back(repetitions);
    arguments.push_back(summariesOnly);
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  registerMapBenchmarks("random", bigCount, false);
  registerMapBenchmarks("random", oneBucketCount, false);
  registerMapBenchmarks("one-bucket", oneBucketCount, true);

  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  printRatios(recorder);
  printFileRatios();
  printFallbackTimes();
  printLoadMemory();
  benchmark::Shutdown();
  return 0;
}
