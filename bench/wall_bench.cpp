// The wall between boards: the first sync of a JAM base of 100,000 one-liners, and of one where
// one message in 50 is one, each beside its floor,
// `cat` of the base's files to /dev/null; a sync with nothing new, and how many bytes it reads;
// a save with the wall on, the JAM way and the packet way, beside a save without it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/board_hooks.h"
#include "app/post_file.h"
#include "app/program_state.h"
#include "door/session.h"
#include "pc/file_release.h"
#include "pc/machine.h"
#include "support/scripted_host.h"
#include "wall/jam_crc.h"
#include "wall/little_endian.h"
#include "wall/wall.h"
#include "wall/wall_sync.h"

namespace {

constexpr int kBaseMessages = 100000;
// A base of an echo that carries more than one-liners: one message in 50 is one.
constexpr int kMixedOnelinerEvery = 50;

// A board in a scratch directory with a JAM base of `messages` messages of another board, every
// `onelinerEvery`th a one-liner and the others to All, written whole as a tosser leaves it (laid
// out by hand: appending each would flush each).
class WallBench {
 public:
  explicit WallBench(int messages, int onelinerEvery = 1) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-wall-XXXXXX");
    dir_ = mkdtemp(pattern.data());
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    pc::Machine::MakeCurrent(&machine_);
    ResetProgramState();
    session.userName = "Bench Caller";
    session.bbsName = "Bench Board";
    settings.maxPosts = kMostPostsKept;
    config.joinsWall = true;
    config.address = {21, 1, 999, 0};
    config.jam = "fsx_dat";
    // Built in a child of its own, so that the bench's heap does not hold the base's room and
    // the sync's peak memory is its own.
    const pid_t child = fork();
    if (child == 0) {
      WriteBase(messages, onelinerEvery);
      _exit(0);
    }
    waitpid(child, nullptr, 0);
  }
  ~WallBench() {
    pc::WaitForBackgroundCloses();
    pc::Machine::MakeCurrent(nullptr);
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }
  void ForgetTaken() const {
    std::filesystem::remove("wall.mrk");
    std::filesystem::remove("wall.key");
    std::filesystem::remove("scriv.dat");
  }

  wall::WallConfig config;

 private:
  static void Subfield(std::string& fields, uint16_t id, const std::string& data) {
    wall::AppendLe(fields, id, 2);
    wall::AppendLe(fields, 0, 2);
    wall::AppendLe(fields, static_cast<uint32_t>(data.size()), 4);
    fields += data;
  }

  static void WriteBase(int messages, int onelinerEvery) {
    std::string headers(1024, '\0'), texts, index;
    headers.replace(0, 4, "JAM\0", 4);
    wall::PutLe(headers, 12, static_cast<uint32_t>(messages), 4);
    wall::PutLe(headers, 20, 1, 4);
    for (int n = 1; n <= messages; ++n) {
      const char* to = n % onelinerEvery == 0 ? "IBBS1LINE" : "All";
      const std::string author = "Poster " + std::to_string(n);
      const std::string text = "Author: " + author + "\rSource: Far Board\rOneliner: line " +
                               std::to_string(n) + " of the far board's wall\r";
      std::string fields;
      Subfield(fields, 2, author);
      Subfield(fields, 3, to);
      Subfield(fields, 4, "21:1/100 " + std::to_string(n));
      Subfield(fields, 6, "InterBBS Oneliner");
      std::string header(76, '\0');
      header.replace(0, 4, "JAM\0", 4);
      wall::PutLe(header, 4, 1, 2);
      wall::PutLe(header, 8, static_cast<uint32_t>(fields.size()), 4);
      wall::PutLe(header, 48, static_cast<uint32_t>(n), 4);
      wall::PutLe(header, 52, 0x1000000, 4);
      wall::PutLe(header, 60, static_cast<uint32_t>(texts.size()), 4);
      wall::PutLe(header, 64, static_cast<uint32_t>(text.size()), 4);
      wall::AppendLe(index, wall::JamCrc(to), 4);
      wall::AppendLe(index, static_cast<uint32_t>(headers.size()), 4);
      headers += header + fields;
      texts += text;
    }
    std::ofstream("fsx_dat.jhr", std::ios::binary) << headers;
    std::ofstream("fsx_dat.jdt", std::ios::binary) << texts;
    std::ofstream("fsx_dat.jdx", std::ios::binary) << index;
    std::ofstream("fsx_dat.jlr", std::ios::binary);
  }

  ScriptedHost host_;
  pc::Machine machine_{host_};
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};

// Bytes the process has read so far (read(2) and its kin).
double BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// The process's peak resident memory since the last ResetPeakResident, in KiB.
double PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(line.find_first_of("0123456789")));
  return 0;
}

// Starts the peak afresh at what is resident now, whatever benchmark ran before: the heap's free
// pages go back first, so that what a sync takes shows whether or not one ran before.
void ResetPeakResident() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_FirstSync(benchmark::State& state) {
  WallBench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ResetPeakResident();
  const double peakBefore = PeakResidentKb();
  for (auto _ : state) {
    state.PauseTiming();
    bench.ForgetTaken();
    state.ResumeTiming();
    if (wall::SyncWall(bench.config).added != kMostPostsKept) state.SkipWithError("not taken");
  }
  state.counters["peak_rss_growth_kb"] = PeakResidentKb() - peakBefore;
}

// The floor: `cat` of the base's three files to /dev/null.
void BM_CatBase(benchmark::State& state) {
  WallBench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat", jhr[] = "fsx_dat.jhr", jdt[] = "fsx_dat.jdt", jdx[] = "fsx_dat.jdx";
    char* argv[] = {cat, jhr, jdt, jdx, nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid)
      state.SkipWithError("cat failed");
    posix_spawn_file_actions_destroy(&actions);
  }
}

void BM_SyncWithNothingNew(benchmark::State& state) {
  WallBench bench(static_cast<int>(state.range(0)));
  wall::SyncWall(bench.config);
  double read = 0;
  for (auto _ : state) {
    const double before = BytesRead();
    if (wall::SyncWall(bench.config).added != 0) state.SkipWithError("taken twice");
    read = BytesRead() - before;
  }
  state.counters["bytes_read"] = read;
}

// The tosser takes the packets out of the outbound, as it does between posts.
void TakePackets() {
  std::error_code none;
  for (const auto& packet : std::filesystem::directory_iterator("toss", none))
    std::filesystem::remove(packet.path());
}

// Saves of one post each; with a wall.cfg, the wall hands each over as that file says.
void SaveRuns(benchmark::State& state, const std::string& wallConfig) {
  WallBench bench(0);
  if (!wallConfig.empty()) {
    std::filesystem::create_directory("toss");
    std::ofstream("wall.cfg") << wallConfig;
    wall::OpenWall();
  }
  settings.maxPosts = kMostPostsKept;
  postTable.newPostSlot = 1;
  for (auto _ : state) {
    state.PauseTiming();
    pc::WaitForBackgroundCloses();
    TakePackets();
    postTable.newPost = {"", "new", "post"};
    state.ResumeTiming();
    AppendPost();
  }
  SetPostSavedHook(nullptr);
}

void BM_SaveWithoutWall(benchmark::State& state) {
  SaveRuns(state, "");
}

void BM_SaveWithWall(benchmark::State& state) {
  SaveRuns(state, "address = 21:1/999\njam = fsx_dat\n");
}

void BM_SaveWithWallPackets(benchmark::State& state) {
  SaveRuns(state, "address = 21:1/999\noutbound = toss\nuplink = 21:1/100\njam = fsx_dat\n");
}

}  // namespace

BENCHMARK(BM_FirstSync)
    ->Args({kBaseMessages, 1})
    ->Args({kBaseMessages, kMixedOnelinerEvery})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatBase)
    ->Args({kBaseMessages, 1})
    ->Args({kBaseMessages, kMixedOnelinerEvery})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncWithNothingNew)->Arg(kBaseMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithoutWall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithWall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithWallPackets)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
