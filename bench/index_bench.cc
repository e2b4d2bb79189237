// The editor's index against the ordinary tools on the same data, measured in the same run:
//   fvedit's session end merging 100 new terms into an index of 999,900 lines
//     vs  LC_ALL=C sort -m of the same two sorted files;
//   fvedit's index list (Alt-F10) browsed with Down to the last of 1,000,000 lines, with the
//     memory the process holds sampled on the way and its peak over the whole browse. The
//     list keeps the page on the screen and one offset for every 64 lines read, and reads
//     lines again when the user scrolls back, so the peak must stay flat: a browse whose
//     peak grows by more than kFlatKib fails;
//   the list itself over the same file, down to the end and back up to the top, with the
//     bytes it keeps for the lines it has read.
// FV_BENCH_INDEX_LINES sets the number of index lines (default 1000000).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docstore/index_search.h"
#include "editor/editor.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"
#include "toolkit/lazy_list.h"
#include "toolkit/ui.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNewTerms = 100;
// What the browse may add to the peak resident memory, whatever the number of lines: the
// list's offsets of 1,000,000 lines are 125 KiB; the rest is room for the allocator.
constexpr int64_t kFlatKib = 1024;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_lines = 1000000;

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

double SecondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in KiB.
int64_t ProcKib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  }
  return 0;
}

// Starts the peak of resident memory (VmHWM) again from what the process holds now; where the
// system does not allow it, the peak stays that of the whole run, which only overstates it.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The term of index line k: zero-padded so that byte order is number order. The old lines
// take the even numbers, the new terms odd ones spread over the whole index.
std::string Term(int64_t k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "T%08lld", static_cast<long long>(k));
  return buf;
}
int64_t NewTermNumber(int i) { return (g_lines - kNewTerms) * 2 * i / kNewTerms + 1; }

// Document 1 of two frames, its index of g_lines - kNewTerms lines ("master.ndx"), the new
// terms sorted as the merge receives them ("new.txt"), and the whole index ("full.ndx").
void MakeFiles() {
  fv::testing::FixtureDocument doc;
  doc.base_name = "1";
  doc.frames = {{{"frame 1"}}, {{"frame 2"}}};
  fv::testing::WriteCatalogue(*g_tp, {fv::testing::WriteDocument(*g_tp, doc, "Bench")});
  {
    std::ofstream old(g_tp->Path("master.ndx"), std::ios::binary);
    for (int64_t k = 0; k < g_lines - kNewTerms; ++k)
      old << Term(2 * k) << ":" << (k % 2 + 1) << "\r\n";
    std::ofstream fresh(g_tp->Path("new.txt"), std::ios::binary);
    for (int i = 0; i < kNewTerms; ++i) fresh << Term(NewTermNumber(i)) << ":1\r\n";
  }
  Shell("LC_ALL=C sort -m '" + g_tp->Path("master.ndx") + "' '" + g_tp->Path("new.txt") + "' > '" +
        g_tp->Path("full.ndx") + "'");
}

void RestoreIndex(const char* from) {
  fs::copy_file(g_tp->Path(from), g_tp->Path("1.NDX"), fs::copy_options::overwrite_existing);
}

// fvedit adds the new terms on frame 1 and ends the session, which merges them.
std::string AddTermsKeys() {
  std::string keys = "1 Enter ";
  for (int i = 0; i < kNewTerms; ++i) keys += "C-F9 y '" + Term(NewTermNumber(i)) + "' Enter x ";
  return keys + "F10 y";
}

void BM_EditorIndexMergeVsSortMerge(benchmark::State& state) {
  const std::string keys = AddTermsKeys();
  const std::string sort = "LC_ALL=C sort -m '" + g_tp->Path("master.ndx") + "' '" +
                           g_tp->Path("new.txt") + "' > '" + g_tp->Path("sorted.ndx") + "'";
  // Once outside the timing, to see that the merge gives what sort gives.
  RestoreIndex("master.ndx");
  g_tp->Keys(keys);
  fv::editor::RunEdit(g_tp->platform(), {});
  if (g_tp->ReadFile("1.NDX") != g_tp->ReadFile("full.ndx")) {
    state.SkipWithError("the editor's merge differs from sort -m");
    return;
  }
  double editor = 0, sort_ms = 0;
  for (auto _ : state) {
    RestoreIndex("master.ndx");
    g_tp->Keys(keys);
    editor += SecondsOf([] { fv::editor::RunEdit(g_tp->platform(), {}); });
    sort_ms += SecondsOf([&] { Shell(sort); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_ms"] = editor * 1000 / n;
  state.counters["sort_m_ms"] = sort_ms * 1000 / n;
  state.counters["editor/sort"] = sort_ms > 0 ? editor / sort_ms : 0;
}

void BM_EditorIndexListToTheEnd(benchmark::State& state) {
  RestoreIndex("full.ndx");
  std::string keys = "1 Enter A-F10 ";
  keys.reserve(keys.size() + static_cast<size_t>(g_lines) * 5 + 16);
  for (int64_t i = 20; i < g_lines; ++i) keys += "Down ";
  keys += "Esc F10 y";

  // The resident memory every tenth of the way, from the screen shown before each key.
  std::vector<int64_t> rss;
  int64_t presents = 0;
  const int64_t every = std::max<int64_t>(1, g_lines / 10);
  bool last_line_shown = false;
  const std::string last_line = Term(2 * (g_lines - kNewTerms - 1));
  g_tp->on_present = [&] {
    if (++presents % every == 0) rss.push_back(ProcKib("VmRSS"));
    if (!last_line_shown && g_tp->Row(22).rfind(last_line, 0) == 0) last_line_shown = true;
  };
  double seconds = 0;
  int64_t before = 0, peak = 0;
  for (auto _ : state) {
    rss.clear();
    presents = 0;
    g_tp->Keys(keys);
    before = ProcKib("VmRSS");
    ResetPeak();
    seconds += SecondsOf([] { fv::editor::RunEdit(g_tp->platform(), {}); });
    peak = ProcKib("VmHWM");
  }
  g_tp->on_present = nullptr;
  if (!last_line_shown) {
    state.SkipWithError("the list did not reach the last index line");
    return;
  }
  const int64_t growth = std::max<int64_t>(0, peak - before);
  state.counters["browse_ms"] = seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["keys"] = static_cast<double>(g_lines - 20);
  state.counters["peak_growth_KiB"] = static_cast<double>(growth);
  state.counters["peak_bytes/line"] =
      static_cast<double>(growth) * 1024 / static_cast<double>(g_lines);
  for (size_t i = 0; i < rss.size(); ++i) {
    std::printf("  after %3zu%% of the list: resident %7.1f MiB (%+.1f MiB since the start)\n",
                (i + 1) * 10, static_cast<double>(rss[i]) / 1024,
                static_cast<double>(rss[i] - before) / 1024);
  }
  std::printf(
      "  peak resident %.1f MiB, %+.1f MiB over the start of the browse (flat: at most "
      "%+.1f MiB)\n",
      static_cast<double>(peak) / 1024, static_cast<double>(growth) / 1024,
      static_cast<double>(kFlatKib) / 1024);
  if (growth > kFlatKib) state.SkipWithError("the peak memory of the browse is not flat");
}

// The list alone: Down from the first page to the last line, then Up back to the first line
// (every step read again from its offset), with what it keeps at the end.
void BM_IndexListDownAndBackUp(benchmark::State& state) {
  using Move = fv::toolkit::LazyList::Move;
  fv::platform::DosFile file;
  if (file.Open(g_tp->platform().fs, "FULL.NDX", fv::platform::OpenMode::kRead) != 0) {
    state.SkipWithError("cannot open the index");
    return;
  }
  fv::toolkit::Ui ui(g_tp->platform());
  ui.InitScreen();
  fv::toolkit::FileLineSource lines(file, fv::docstore::kIndexLineMax);
  const std::string first_line = Term(0) + ":1";
  double down = 0, up = 0;
  int64_t read = 0;
  size_t kept = 0;
  bool back_at_top = false;
  for (auto _ : state) {
    fv::toolkit::LazyList list(ui, lines, size_t{1} << 20);
    list.Open();
    down += SecondsOf([&] {
      while (list.Down() == Move::kMoved) {
      }
    });
    read = list.lines_read();
    kept = list.kept_bytes();
    up += SecondsOf([&] {
      while (list.Up() == Move::kMoved) {
      }
    });
    back_at_top = list.row() == 1 && list.selected() == first_line;
  }
  if (read != g_lines || !back_at_top) {
    state.SkipWithError("the list did not go to the last line and back to the first");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["down_ms"] = down * 1000 / n;
  state.counters["up_ms"] = up * 1000 / n;
  state.counters["kept_bytes"] = static_cast<double>(kept);
  state.counters["kept_bytes/line"] = static_cast<double>(kept) / static_cast<double>(read);
  std::printf("  the list keeps %zu bytes for %lld lines read (%.3f bytes a line)\n", kept,
              static_cast<long long>(read), static_cast<double>(kept) / static_cast<double>(read));
}

// The browse first: memory the merge gave back to the allocator would hide what it takes.
BENCHMARK(BM_EditorIndexListToTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IndexListDownAndBackUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EditorIndexMergeVsSortMerge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("FV_BENCH_INDEX_LINES"); n != nullptr && std::atoll(n) > 1000) {
    g_lines = std::atoll(n);
  }
  benchmark::Initialize(&argc, argv);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeFiles();
  std::printf("index: %lld lines (%lld old + %d new terms), %ju bytes\n",
              static_cast<long long>(g_lines), static_cast<long long>(g_lines - kNewTerms),
              kNewTerms, static_cast<uintmax_t>(fs::file_size(g_tp->Path("full.ndx"))));
  benchmark::RunSpecifiedBenchmarks();
  g_tp.reset();
  benchmark::Shutdown();
  return 0;
}
