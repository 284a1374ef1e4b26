// Trimming and showing the post file: a file of 100 posts beside a hand-made one of 100000. The
// time grows with the file; the memory (peak resident size) must not. The trim's floor is `wc -l`
// on the same file, written the same way: how a file was written decides how the kernel holds it
// in memory, and so how fast it is read and freed.
//
// The trim leaves the freeing of the old file to a process of its own (pc/file_release.h). The
// caller's wait is timed in this process; the door's end, in a child that trims and ends as a door
// does after a post, timed to its end and once more to the end of the process that frees the old
// file. This process takes in the processes its children leave (a child subreaper), so that it
// can wait for that one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/post_file.h"
#include "app/program_state.h"
#include "door/session.h"
#include "pc/file_release.h"
#include "pc/machine.h"
#include "support/scripted_host.h"

namespace {

class BoardBench {
 public:
  explicit BoardBench(int posts) : posts_(posts) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-bench-XXXXXX");
    dir_ = mkdtemp(pattern.data());
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    pc::Machine::MakeCurrent(&machine_);
    ResetProgramState();
    session.ansiEnabled = false;
    session.userName = "Bench Caller";
    settings.maxPosts = kMostPostsKept;
    WritePosts();
  }
  // The hand-made file, again after a trim has cut it.
  void WritePosts() {
    {
      std::ofstream file("scriv.dat", std::ios::binary);
      for (int n = 1; n <= posts_; ++n)
        file << "Poster " << n << "\r\n" << std::string(60, 'a') << "\r\nb\r\n";
    }
    content_ = std::filesystem::file_size("scriv.dat");
    // On the disk before the clock runs: a board's post file is not freshly written, and the
    // rewrite's flush should not pay for this one.
    const int fd = open("scriv.dat", O_RDONLY);
    fsync(fd);
    close(fd);
  }
  ~BoardBench() {
    // The last run's old file, freed before the next benchmark.
    pc::WaitForBackgroundCloses();
    pc::Machine::MakeCurrent(nullptr);
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }
  std::uintmax_t fileBytes() const { return content_; }

 private:
  ScriptedHost host_;
  pc::Machine machine_{host_};
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
  int posts_;
  std::uintmax_t content_ = 0;
};

double PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// How far a run of the trim is timed.
enum class TrimEnd {
  kCallersWait,   // the trim's return, in this process
  kDoorsEnd,      // the end of a child that trims and ends
  kOldFileFreed,  // and the end of the process that frees the old file
};

// Every process this one has taken in or started, ended.
void ReapAll() {
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
}

// The trim in a child that ends right after it, as a door ends after a post.
void TrimInAChild(TrimEnd end) {
  const pid_t child = fork();
  if (child == 0) {
    AppendPost();
    _exit(0);
  }
  if (end == TrimEnd::kOldFileFreed)
    ReapAll();
  else
    waitpid(child, nullptr, 0);
}

void TrimRuns(benchmark::State& state, TrimEnd end) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  BoardBench bench(static_cast<int>(state.range(0)));
  postTable.newPostSlot = 1;  // the board was shown from the file
  for (auto _ : state) {
    state.PauseTiming();
    // The old file of the run before is freed first: no run pays for the one before it.
    pc::WaitForBackgroundCloses();
    ReapAll();
    bench.WritePosts();
    postTable.newPost = {"", "new", "post"};
    state.ResumeTiming();
    if (end == TrimEnd::kCallersWait)
      AppendPost();
    else
      TrimInAChild(end);
  }
  state.counters["file_bytes"] = static_cast<double>(bench.fileBytes());
  state.counters["peak_rss_kb"] = PeakResidentKb();
}

// What the caller waits for until the line is closed.
void BM_TrimPostFile(benchmark::State& state) {
  TrimRuns(state, TrimEnd::kCallersWait);
}

// What a board waits for: it shows its next screen once the door's process has ended.
void BM_TrimPostFileUntilTheProcessEnds(benchmark::State& state) {
  TrimRuns(state, TrimEnd::kDoorsEnd);
}

// What the machine spends in all, the freeing of the old file with it.
void BM_TrimPostFileUntilOldFileFreed(benchmark::State& state) {
  TrimRuns(state, TrimEnd::kOldFileFreed);
}

// `wc -l scriv.dat`, its output thrown away; false when it did not run to a good end.
bool CountLinesWithWc() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char wc[] = "wc", lines[] = "-l", file[] = "scriv.dat";
  char* argv[] = {wc, lines, file, nullptr};
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

void BM_CountLinesWithWc(benchmark::State& state) {
  BoardBench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    bench.WritePosts();
    state.ResumeTiming();
    if (!CountLinesWithWc()) state.SkipWithError("wc -l failed");
  }
  state.counters["file_bytes"] = static_cast<double>(bench.fileBytes());
}

void BM_ShowBoard(benchmark::State& state) {
  BoardBench bench(static_cast<int>(state.range(0)));
  // A pause after every third post: the keys are there before they are asked for.
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t key = 0; key < state.range(0) / 3 + 1; ++key)
      pc::Machine::Current().keyboard.Press(' ');
    state.ResumeTiming();
    ShowBoard();
  }
  state.counters["file_bytes"] = static_cast<double>(bench.fileBytes());
  state.counters["peak_rss_kb"] = PeakResidentKb();
}

}  // namespace

BENCHMARK(BM_TrimPostFile)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
// The file of the run-all figure, and its floor.
BENCHMARK(BM_TrimPostFile)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPostFileUntilTheProcessEnds)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPostFileUntilTheProcessEnds)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPostFileUntilOldFileFreed)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPostFileUntilOldFileFreed)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountLinesWithWc)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountLinesWithWc)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowBoard)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
