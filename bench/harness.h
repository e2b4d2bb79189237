// What every benchmark shares: ours and its peers run by turns in each repetition (which goes
// first takes turns as well, so neither always finds the caches warmed by the other), the
// median of each over the repetitions, and one row per comparison for the table of ratios:
//   what | ours | peer | ratio | goal
// Each program prints its rows at its end; with FV_BENCH_TABLE naming a file, the rows are
// also appended there, so bench/run.sh prints the table of the whole run. Nothing here
// asserts a time. FV_BENCH_REPS sets the repetitions (at least 7, the default).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fvbench {

inline int Repetitions() {
  constexpr int kLeast = 7;
  const char* n = std::getenv("FV_BENCH_REPS");
  return std::max(kLeast, n != nullptr ? std::atoi(n) : 0);
}

// A size from the environment, or `fallback` when it is not set or below `least`.
inline int64_t SizeFromEnv(const char* name, int64_t fallback, int64_t least = 1) {
  const char* v = std::getenv(name);
  const int64_t n = v != nullptr ? std::atoll(v) : 0;
  return n >= least ? n : fallback;
}

inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

inline double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// One contender: its run returns the seconds it measured (Timed: the whole run), and
// `prepare` gets it ready, untimed, before every run.
struct Contender {
  std::function<double()> run;
  std::function<void()> prepare = {};
};

inline std::function<double()> Timed(std::function<void()> run) {
  return [run = std::move(run)] { return Seconds(run); };
}

// Every repetition runs every contender once, starting one further along each time; returns
// the median of each in milliseconds. `times` multiplies the repetitions.
inline std::vector<double> Alternate(const std::vector<Contender>& contenders, int times = 1) {
  const int reps = Repetitions() * std::max(1, times);
  std::vector<std::vector<double>> ms(contenders.size());
  for (int r = 0; r < reps; ++r) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(r)) % contenders.size();
      if (contenders[i].prepare) contenders[i].prepare();
      ms[i].push_back(contenders[i].run() * 1000);
    }
  }
  std::vector<double> medians;
  for (const auto& v : ms) medians.push_back(Median(v));
  return medians;
}

struct TableRow {
  std::string what, ours, peer, ratio, goal;
};

inline std::vector<TableRow>& Rows() {
  static std::vector<TableRow> rows;
  return rows;
}

inline std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

inline std::string Milliseconds(double ms) { return Fixed(ms, ms < 10 ? 2 : 1) + " ms"; }

inline void AddRow(TableRow row) {
  std::printf("  %s: ours %s, peer %s, ratio %s, goal %s\n", row.what.c_str(), row.ours.c_str(),
              row.peer.c_str(), row.ratio.c_str(), row.goal.c_str());
  if (const char* table = std::getenv("FV_BENCH_TABLE"); table != nullptr && *table != '\0') {
    std::ofstream(table, std::ios::app) << row.what << '\t' << row.ours << '\t' << row.peer << '\t'
                                        << row.ratio << '\t' << row.goal << '\n';
  }
  Rows().push_back(std::move(row));
}

// A goal of at most `goal` for the ratio (0: no goal, shown as "-").
inline std::string RatioGoal(double ratio, double goal) {
  if (goal <= 0) return "-";
  return "<= " + Fixed(goal, 1) + (ratio <= goal ? " met" : " NOT MET");
}

// Ours against a peer, both medians in milliseconds.
inline void TimeRow(const std::string& what, double ours_ms, double peer_ms, double goal) {
  const double ratio = peer_ms > 0 ? ours_ms / peer_ms : 0;
  AddRow({what, Milliseconds(ours_ms), Milliseconds(peer_ms), Fixed(ratio, 2) + "x",
          RatioGoal(ratio, goal)});
}

// A quantity of ours with no peer, and a goal of at most `goal` for it.
inline void ValueRow(const std::string& what, double value, const std::string& unit, int decimals,
                     double goal) {
  AddRow({what, Fixed(value, decimals) + " " + unit, "-", "-",
          "<= " + Fixed(goal, decimals > 0 ? 1 : 0) + " " + unit +
              (value <= goal ? " met" : " NOT MET")});
}

// The program's own table, when no table of the whole run is being gathered.
inline void PrintTable() {
  const std::vector<TableRow>& rows = Rows();
  if (const char* table = std::getenv("FV_BENCH_TABLE"); table != nullptr && *table != '\0') return;
  if (rows.empty()) return;
  size_t w[5] = {4, 4, 4, 5, 4};
  for (const TableRow& r : rows) {
    w[0] = std::max(w[0], r.what.size());
    w[1] = std::max(w[1], r.ours.size());
    w[2] = std::max(w[2], r.peer.size());
    w[3] = std::max(w[3], r.ratio.size());
    w[4] = std::max(w[4], r.goal.size());
  }
  auto line = [&](const TableRow& r) {
    std::printf("%-*s | %*s | %*s | %*s | %s\n", static_cast<int>(w[0]), r.what.c_str(),
                static_cast<int>(w[1]), r.ours.c_str(), static_cast<int>(w[2]), r.peer.c_str(),
                static_cast<int>(w[3]), r.ratio.c_str(), r.goal.c_str());
  };
  std::printf("\nmedians of %d alternating runs:\n", Repetitions());
  line({"what", "ours", "peer", "ratio", "goal"});
  for (const TableRow& r : rows) line(r);
  std::fflush(stdout);
}

// The folder of the running program, where the benchmarks are built beside bin/.
inline std::string ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace fvbench
