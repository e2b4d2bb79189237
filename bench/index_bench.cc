// The editor's index against the ordinary tools on the same data, run by turns in one run:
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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "docstore/index_file.h"
#include "docstore/index_search.h"
#include "editor/editor.h"
#include "harness.h"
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

using fvbench::Seconds;
using fvbench::Shell;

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

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

void MergeRows() {
  const std::string keys = AddTermsKeys();
  const std::string sort = "LC_ALL=C sort -m '" + g_tp->Path("master.ndx") + "' '" +
                           g_tp->Path("new.txt") + "' > '" + g_tp->Path("sorted.ndx") + "'";
  // Once outside the timing, to see that the merge gives what sort gives.
  RestoreIndex("master.ndx");
  g_tp->Keys(keys);
  fv::editor::RunEdit(g_tp->platform(), {});
  if (g_tp->ReadFile("1.NDX") != g_tp->ReadFile("full.ndx")) {
    Fail("the editor's merge differs from sort -m");
  }
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed([] { fv::editor::RunEdit(g_tp->platform(), {}); }),
       [&] {
         RestoreIndex("master.ndx");
         g_tp->Keys(keys);
       }},
      {fvbench::Timed([&] { Shell(sort); }), [] { fs::remove(g_tp->Path("sorted.ndx")); }},
  });
  // The whole session: each term added is synced to the session's journal as it is made.
  fvbench::TimeRow("editor session adding 100 terms, journal and merge, vs sort -m", ms[0], ms[1],
                   0);

  // The session end's merge alone, as the store makes it from the session's terms.
  std::vector<std::string> entries;
  for (int i = 0; i < kNewTerms; ++i) entries.push_back(Term(NewTermNumber(i)) + ":1");
  const std::string index = "1.NDX";
  const std::vector<double> merge_ms = fvbench::Alternate({
      {fvbench::Timed([&] {
         if (fv::docstore::WriteIndexFile(g_tp->platform().fs, index, entries) != 0) {
           Fail("the merge failed");
         }
       }),
       [] { RestoreIndex("master.ndx"); }},
      {fvbench::Timed([&] { Shell(sort); }), [] { fs::remove(g_tp->Path("sorted.ndx")); }},
  });
  if (g_tp->ReadFile("1.NDX") != g_tp->ReadFile("full.ndx")) {
    Fail("the store's merge differs from sort -m");
  }
  fvbench::TimeRow("editor index merge (100 terms) vs sort -m", merge_ms[0], merge_ms[1], 1.5);
}

void BrowseRow() {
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
  g_tp->Keys(keys);
  const int64_t before = ProcKib("VmRSS");
  ResetPeak();
  const double seconds = Seconds([] { fv::editor::RunEdit(g_tp->platform(), {}); });
  const int64_t peak = ProcKib("VmHWM");
  g_tp->on_present = nullptr;
  if (!last_line_shown) Fail("the list did not reach the last index line");
  const int64_t growth = std::max<int64_t>(0, peak - before);
  for (size_t i = 0; i < rss.size(); ++i) {
    std::printf("  after %3zu%% of the list: resident %7.1f MiB (%+.1f MiB since the start)\n",
                (i + 1) * 10, static_cast<double>(rss[i]) / 1024,
                static_cast<double>(rss[i] - before) / 1024);
  }
  std::printf(
      "  the browse of %lld lines took %.0f ms; peak resident %.1f MiB, %+.1f MiB over its start\n",
      static_cast<long long>(g_lines), seconds * 1000, static_cast<double>(peak) / 1024,
      static_cast<double>(growth) / 1024);
  fvbench::ValueRow("editor index list to the end: peak memory growth", static_cast<double>(growth),
                    "KiB", 0, static_cast<double>(kFlatKib));
}

// The list alone: Down from the first page to the last line, then Up back to the first line
// (every step read again from its offset), with what it keeps at the end.
void KeptBytesRow() {
  using Move = fv::toolkit::LazyList::Move;
  fv::platform::DosFile file;
  if (file.Open(g_tp->platform().fs, "FULL.NDX", fv::platform::OpenMode::kRead) != 0) {
    Fail("cannot open the index");
  }
  fv::toolkit::Ui ui(g_tp->platform());
  ui.InitScreen();
  fv::toolkit::FileLineSource lines(file, fv::docstore::kIndexLineMax);
  fv::toolkit::LazyList list(ui, lines, size_t{1} << 20);
  list.Open();
  const double down = Seconds([&] {
    while (list.Down() == Move::kMoved) {
    }
  });
  const int64_t read = list.lines_read();
  const size_t kept = list.kept_bytes();
  const double up = Seconds([&] {
    while (list.Up() == Move::kMoved) {
    }
  });
  if (read != g_lines || list.row() != 1 || list.selected() != Term(0) + ":1") {
    Fail("the list did not go to the last line and back to the first");
  }
  std::printf("  the list keeps %zu bytes for %lld lines read; down %.0f ms, back up %.0f ms\n",
              kept, static_cast<long long>(read), down * 1000, up * 1000);
  fvbench::ValueRow("index list: bytes kept per line read",
                    static_cast<double>(kept) / static_cast<double>(read), "B", 3, 16);
}

}  // namespace

int main() {
  g_lines = fvbench::SizeFromEnv("FV_BENCH_INDEX_LINES", g_lines, 1001);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeFiles();
  std::printf("index: %lld lines (%lld old + %d new terms), %ju bytes\n",
              static_cast<long long>(g_lines), static_cast<long long>(g_lines - kNewTerms),
              kNewTerms, static_cast<uintmax_t>(fs::file_size(g_tp->Path("full.ndx"))));
  // The browse first: memory the merge gave back to the allocator would hide what it takes.
  BrowseRow();
  KeptBytesRow();
  MergeRows();
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
