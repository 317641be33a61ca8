#pragma once
// What a running process costs, read from /proc: the time on a CPU in nanoseconds (the
// scheduler's own account, not the 10 ms clock ticks of utime and stime), context switches
// and the resident set, for the process and for each of its threads by name.
#include <sys/types.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qzt {

struct ThreadFigures {
  std::string name;
  double cpuSeconds = 0;
  long voluntary = 0;
  long involuntary = 0;
};

struct ProcessFigures {
  double cpuSeconds = 0;  // every thread the process ever had, ended ones included
  long voluntary = 0;     // of the threads alive now
  long involuntary = 0;
  long rssKb = 0;
  std::map<long, ThreadFigures> threads;  // by thread id
};

inline long ProcStatusField(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  return 0;
}

// The first field of a schedstat file: nanoseconds spent on a CPU.
inline double ScheduledSeconds(const std::string& schedstatPath) {
  std::ifstream in(schedstatPath);
  unsigned long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) * 1e-9;
}

// The process's CPU clock counts the threads that already ended too; /proc/PID/schedstat
// holds only the main thread's share.
inline double ProcessCpuSeconds(pid_t pid, double threadSum) {
  clockid_t clock;
  timespec t{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return threadSum;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline ProcessFigures ReadProcessFigures(pid_t pid) {
  namespace fs = std::filesystem;
  ProcessFigures f;
  const std::string base = "/proc/" + std::to_string(pid);
  f.rssKb = ProcStatusField(base + "/status", "VmRSS");
  double threadSum = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator(base + "/task", error)) {
    ThreadFigures t;
    std::ifstream comm(task.path() / "comm");
    std::getline(comm, t.name);
    t.cpuSeconds = ScheduledSeconds((task.path() / "schedstat").string());
    const std::string status = (task.path() / "status").string();
    t.voluntary = ProcStatusField(status, "voluntary_ctxt_switches");
    t.involuntary = ProcStatusField(status, "nonvoluntary_ctxt_switches");
    threadSum += t.cpuSeconds;
    f.voluntary += t.voluntary;
    f.involuntary += t.involuntary;
    f.threads[std::atol(task.path().filename().c_str())] = t;
  }
  f.cpuSeconds = ProcessCpuSeconds(pid, threadSum);
  return f;
}

// The figures of one thread named `name` (all zero when there is none).
inline ThreadFigures NamedThread(const ProcessFigures& f, const std::string& name) {
  for (const auto& [tid, t] : f.threads)
    if (t.name == name) return t;
  return {};
}

// Per thread and for the whole process, between two readings `seconds` apart.
inline void PrintProcessFigures(const char* label, const ProcessFigures& a, const ProcessFigures& b,
                                double seconds) {
  long voluntary = 0, involuntary = 0;
  std::printf("%s: window %.0f s\n", label, seconds);
  for (const auto& [tid, end] : b.threads) {
    auto start = a.threads.find(tid);
    const bool old = start != a.threads.end();
    const long v = end.voluntary - (old ? start->second.voluntary : 0);
    const long i = end.involuntary - (old ? start->second.involuntary : 0);
    const double cpu = end.cpuSeconds - (old ? start->second.cpuSeconds : 0);
    voluntary += v;
    involuntary += i;
    std::printf("  thread %-16s CPU %6.3f %% %8.1f voluntary/s %6.1f involuntary/s\n",
                end.name.c_str(), 100.0 * cpu / seconds, v / seconds, i / seconds);
  }
  std::printf("  process: CPU %.3f %%, %.1f voluntary/s, %.1f involuntary/s, %zu threads, "
              "RSS %ld KiB\n",
              100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds, voluntary / seconds,
              involuntary / seconds, b.threads.size(), b.rssKb);
}

}  // namespace qzt
