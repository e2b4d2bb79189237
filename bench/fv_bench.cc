// Folivane against the ordinary tools on the same data, measured in the same run:
//   the reader's text search over every frame  vs  grep -ci over the source text,
//   fvconv cutting the text into frames        vs  cp writing as many bytes.
// FV_BENCH_FRAMES sets the size of the document (default 100000 frames of 20 lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "convert/convert.h"
#include "reader/reader.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr char kNeedle[] = "quokka";  // only in the last line, so every frame is read

std::unique_ptr<fv::testing::TestPlatform> g_tp;
std::string g_text;  // host path of the source text
int64_t g_frames = 100000;

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

void MakeText() {
  std::ofstream out(g_text, std::ios::binary);
  const int64_t lines = g_frames * 20;
  for (int64_t i = 1; i < lines; ++i) {
    out << "Line " << i << " of the text, with words the search passes over\r\n";
  }
  out << "The last line holds the " << kNeedle << "\r\n";
}

void Convert() {
  fs::remove_all(g_tp->Path("DOCS"));
  fs::remove(g_tp->Path("docfiles.fv"));
  fs::create_directories(g_tp->Path("DOCS"));
  g_tp->Keys("'C:\\BENCH.TXT' Enter 'Benchmark' Enter 'C:\\DOCS' Enter Enter");
  fv::convert::RunConvert(g_tp->platform(), {});
}

void BM_FvconvText(benchmark::State& state) {
  for (auto _ : state) Convert();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(g_tp->Path("DOCS/BENCH.DOC"))));
}

void BM_CpSameBytes(benchmark::State& state) {
  const std::string from = g_tp->Path("DOCS/BENCH.DOC"), to = g_tp->Path("copy.bin");
  for (auto _ : state) Shell("cp '" + from + "' '" + to + "'");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(from)));
}

void BM_ReaderSearchFrames(benchmark::State& state) {
  for (auto _ : state) {
    g_tp->Keys(std::string("Ctrl-Q f '") + kNeedle + "' Enter Esc");
    fv::reader::RunReader(g_tp->platform(), {"C:\\DOCS\\BENCH.DOC", "1"});
  }
}

void BM_GrepCount(benchmark::State& state) {
  for (auto _ : state) {
    Shell(std::string("grep -ci ") + kNeedle + " '" + g_text + "' > /dev/null");
  }
}

BENCHMARK(BM_FvconvText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReaderSearchFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps each benchmark's time so the ratios come from this very run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (!r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& r, const char* ours, const char* theirs, const char* what) {
  const auto a = r.times.find(ours), b = r.times.find(theirs);
  if (a == r.times.end() || b == r.times.end() || b->second <= 0) return;
  std::printf("%-44s %8.2f\n", what, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("FV_BENCH_FRAMES"); n != nullptr && std::atoll(n) > 0) {
    g_frames = std::atoll(n);
  }
  benchmark::Initialize(&argc, argv);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  g_text = g_tp->Path("BENCH.TXT");
  MakeText();
  Convert();  // the search needs the document before its benchmark runs
  std::printf("text: %lld frames, %lld bytes; frame file %lld bytes\n",
              static_cast<long long>(g_frames), static_cast<long long>(fs::file_size(g_text)),
              static_cast<long long>(fs::file_size(g_tp->Path("DOCS/BENCH.DOC"))));

  // Once without Esc, to see that the search really ends on the last frame.
  g_tp->Keys(std::string("Ctrl-Q f '") + kNeedle + "' Enter");
  try {
    fv::reader::RunReader(g_tp->platform(), {"C:\\DOCS\\BENCH.DOC", "1"});
  } catch (const fv::testing::ScriptExhausted&) {
  }
  if (!g_tp->ScreenHas(std::string("holds the ") + kNeedle)) {
    std::fprintf(stderr, "the reader's search did not show the last frame\n");
    return 1;
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (time of Folivane / time of the tool, same run):\n");
  PrintRatio(reporter, "BM_ReaderSearchFrames", "BM_GrepCount", "reader text search / grep -ci");
  PrintRatio(reporter, "BM_FvconvText", "BM_CpSameBytes", "fvconv / cp of the same bytes");
  g_tp.reset();
  benchmark::Shutdown();
  return 0;
}

// ---- The editor's text search (Ctrl-Q F in fvedit) over the same document against
// LC_ALL=C grep -ci, both timed inside one benchmark so that their ratio comes from one run;
// and the longest stretch of that scan between two looks at the keyboard, which bounds how
// long an Esc typed during the search waits (the terminal adds at most its 5 ms poll).
#include <algorithm>
#include <chrono>
#include <functional>

#include "docstore/frame_file.h"
#include "docstore/frame_search.h"
#include "editor/editor.h"

namespace {

double SecondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EditorSearch(const std::string& after) {
  g_tp->Keys(std::string("1 Enter Ctrl-Q f '") + kNeedle + "' Enter " + after);
  fv::editor::RunEdit(g_tp->platform(), {});
}

void BM_EditorSearchFramesVsGrep(benchmark::State& state) {
  try {
    EditorSearch("");  // waits on the frame found
  } catch (const fv::testing::ScriptExhausted&) {
  }
  if (!g_tp->ScreenHas(std::string("holds the ") + kNeedle)) {
    state.SkipWithError("the editor's search did not show the last frame");
    return;
  }
  double editor = 0, grep = 0;
  for (auto _ : state) {
    editor += SecondsOf([] { EditorSearch("F10 y"); });
    grep += SecondsOf([] {
      Shell(std::string("LC_ALL=C grep -ci ") + kNeedle + " '" + g_text + "' > /dev/null");
    });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_ms"] = editor * 1000 / n;
  state.counters["grep_ms"] = grep * 1000 / n;
  state.counters["editor/grep"] = grep > 0 ? editor / grep : 0;

  fv::docstore::FrameFile frames;
  if (frames.Open(g_tp->platform().fs, "C:\\DOCS\\BENCH.DOC", false) != 0) return;
  auto last = std::chrono::steady_clock::now();
  double longest = 0;
  std::string upper(kNeedle);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  fv::docstore::SearchFrameText(frames, 0, upper, [&] {
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    return false;
  });
  frames.Close();
  state.counters["longest_poll_gap_ms"] = longest;
}

BENCHMARK(BM_EditorSearchFramesVsGrep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
