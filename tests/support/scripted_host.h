#pragma once
// The world around a modelled PC in a test: a clock that moves only when the door waits or
// pauses, events due at set times, and a scripted program runner.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host.h"

class ScriptedHost : public pc::Host {
 public:
  // 12:00:00.000 unless a test sets another time of day.
  int64_t now = 12 * 3'600'000LL;
  // A door that waits this long in modelled time is stuck: the test fails instead of hanging.
  int64_t limit = 3 * 86'400'000LL;

  int64_t NowMs() override { return now; }
  void Idle(int64_t untilMs) override {
    idles.push_back(untilMs - now);
    AdvanceTo(untilMs);
  }
  void Pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    AdvanceTo(now + milliseconds);
  }
  bool RunProgram(const std::string& path, const std::string& arguments) override {
    programsRun.push_back(path + (arguments.empty() ? "" : " " + arguments));
    return program ? program(path) : false;
  }
  void SysopMessage(const std::string& line) override { sysopMessages.push_back(line); }

  // Runs the action when the modelled clock reaches the time (at the door's next wait).
  void At(int64_t ms, std::function<void()> action) { events_.emplace(ms, std::move(action)); }
  void After(int64_t ms, std::function<void()> action) { At(now + ms, std::move(action)); }
  void SetTimeOfDay(int hour, int minute, int second, int ms = 0) {
    now = ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
  }

  std::function<bool(const std::string& path)> program;
  std::vector<std::string> programsRun;
  std::vector<std::string> sysopMessages;
  std::vector<int> pauses;
  // How long each idle wait was asked to last: the door's wake-ups while it waits.
  std::vector<int64_t> idles;

 private:
  void AdvanceTo(int64_t target) {
    // Events that are due fire first; the clock stops at the next one.
    if (!events_.empty() && events_.begin()->first < target) target = events_.begin()->first;
    if (target > now) now = target;
    if (now > limit) throw std::runtime_error("the door waited past the test's time limit");
    while (!events_.empty() && events_.begin()->first <= now) {
      auto action = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      action();
    }
  }

  std::multimap<int64_t, std::function<void()>> events_;
};
