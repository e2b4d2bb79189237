// Frame deletion against the ordinary tool on the same data, measured in the same run:
//   fvedit deleting every tenth frame of a document (Ctrl-F7)  vs  cp of its frame file.
// FV_BENCH_DELETE_FRAMES sets the size of the document (default 10000 frames of 20 lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 10000;

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

// Document 1 with every tenth frame marked, kept as master copies for each run to start from.
void MakeDocument() {
  fv::testing::FixtureDocument doc;
  doc.base_name = "1";
  for (int64_t k = 1; k <= g_frames; ++k) {
    fv::testing::FixtureFrame frame;
    for (int j = 1; j <= 20; ++j) {
      frame.lines.push_back("Frame " + std::to_string(k) + ", line " + std::to_string(j) +
                            " of the document");
    }
    if (k % 10 == 0) frame.lines[0] = "\x14";
    doc.frames.push_back(std::move(frame));
  }
  const fv::docstore::CatalogueEntry e = fv::testing::WriteDocument(*g_tp, doc, "Bench");
  fv::testing::WriteCatalogue(*g_tp, {e});
  fs::copy_file(g_tp->Path("1.DOC"), g_tp->Path("master.doc"));
  fs::copy_file(g_tp->Path("1.LOC"), g_tp->Path("master.loc"));
}

void RestoreDocument() {
  const auto overwrite = fs::copy_options::overwrite_existing;
  fs::copy_file(g_tp->Path("master.doc"), g_tp->Path("1.DOC"), overwrite);
  fs::copy_file(g_tp->Path("master.loc"), g_tp->Path("1.LOC"), overwrite);
}

void DeleteMarked() {
  g_tp->Keys("1 Enter Ctrl-F7 y Enter F10 y");
  fv::editor::RunEdit(g_tp->platform(), {});
}

void BM_DeleteMarkedFrames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RestoreDocument();
    state.ResumeTiming();
    DeleteMarked();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(g_tp->Path("master.doc"))));
}

void BM_CpFrameFile(benchmark::State& state) {
  const std::string from = g_tp->Path("master.doc"), to = g_tp->Path("copy.bin");
  for (auto _ : state) Shell("cp '" + from + "' '" + to + "'");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(from)));
}

BENCHMARK(BM_DeleteMarkedFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpFrameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Keeps each benchmark's time so the ratio comes from this very run.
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

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("FV_BENCH_DELETE_FRAMES"); n != nullptr && std::atoll(n) > 0) {
    g_frames = std::atoll(n);
  }
  benchmark::Initialize(&argc, argv);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeDocument();
  std::printf("document: %lld frames, every tenth marked; frame file %lld bytes\n",
              static_cast<long long>(g_frames),
              static_cast<long long>(fs::file_size(g_tp->Path("master.doc"))));

  // Once outside the timing, to see that the deletion really happened.
  DeleteMarked();
  const uintmax_t expected = static_cast<uintmax_t>(g_frames - g_frames / 10 + 1) * 1630;
  if (fs::file_size(g_tp->Path("1.DOC")) != expected) {
    std::fprintf(stderr, "the deletion left %ju bytes, not %ju\n",
                 fs::file_size(g_tp->Path("1.DOC")), expected);
    return 1;
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto a = reporter.times.find("BM_DeleteMarkedFrames");
  const auto b = reporter.times.find("BM_CpFrameFile");
  if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
    std::printf("\nratio (time of Folivane / time of the tool, same run):\n");
    std::printf("%-44s %8.2f\n", "frame deletion / cp of the frame file", a->second / b->second);
  }
  g_tp.reset();
  benchmark::Shutdown();
  return 0;
}
