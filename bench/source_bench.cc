// Documents as text against the ordinary tool on the same data, measured in the same run:
//   fvdoc compile of a 100,000-frame source   vs  cp of the document's four files
//   fvdoc decompile of that document          vs  the same cp
// Every frame has 20 lines, a text link to the next frame and one back; every tenth frame an
// index term. FV_BENCH_SOURCE_FRAMES sets the number of frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "source/source.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 100000;

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeSource() {
  std::string text = "@description Bench\n";
  for (int64_t k = 1; k <= g_frames; ++k) {
    const int64_t next = k == g_frames ? 1 : k + 1, prev = k == 1 ? g_frames : k - 1;
    text += "@frame " + std::to_string(k) + "\n";
    for (int j = 1; j <= 18; ++j) {
      text += "Frame " + std::to_string(k) + ", line " + std::to_string(j) +
              " of the document, with some ordinary text on it\n";
    }
    text += "{Next page|" + std::to_string(next) + "}   {Previous page|" + std::to_string(prev) +
            "}\n\n";
    if (k % 10 == 0) text += "@index TERM " + std::to_string(k) + "\n";
  }
  std::ofstream(g_tp->Path("bench.fvs"), std::ios::binary) << text;
}

int Fvdoc(const fv::platform::Args& args, std::ostream& out) {
  std::ostringstream err;
  const int rc = fv::source::RunFvdoc(g_tp->platform().fs, g_tp->env(), out, err, args);
  if (rc != 0) {
    std::cerr << "fvdoc failed: " << err.str();
    std::exit(1);
  }
  return rc;
}

void Compile() {
  std::ostringstream out;
  Fvdoc({"compile", "bench.fvs", "-o", "OUT"}, out);
}

void BM_Compile(benchmark::State& state) {
  for (auto _ : state) Compile();
}

void BM_Decompile(benchmark::State& state) {
  for (auto _ : state) {
    std::ofstream out(g_tp->Path("again.fvs"), std::ios::binary);
    Fvdoc({"decompile", "OUT/bench.doc"}, out);
  }
}

void BM_CpDocumentFiles(benchmark::State& state) {
  const std::string from = g_tp->Path("OUT"), to = g_tp->Path("COPY");
  fs::create_directories(to);
  for (auto _ : state) {
    Shell("cp '" + from + "/bench.doc' '" + from + "/bench.lnk' '" + from + "/bench.loc' '" + from +
          "/bench.ndx' '" + to + "/'");
  }
}

BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decompile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpDocumentFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("FV_BENCH_SOURCE_FRAMES"); n != nullptr && std::atoll(n) > 0) {
    g_frames = std::atoll(n);
  }
  benchmark::Initialize(&argc, argv);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeSource();
  Compile();
  uintmax_t bytes = 0;
  for (const char* ext : {"doc", "lnk", "loc", "ndx"}) {
    bytes += fs::file_size(g_tp->Path(std::string("OUT/bench.") + ext));
  }
  std::printf("document: %lld frames; source %ju bytes, files %ju bytes\n",
              static_cast<long long>(g_frames), fs::file_size(g_tp->Path("bench.fvs")), bytes);

  // Once outside the timing: the decompiled source compiles to the same files.
  {
    std::ofstream out(g_tp->Path("again.fvs"), std::ios::binary);
    Fvdoc({"decompile", "OUT/bench.doc"}, out);
  }
  std::ostringstream ignored;
  Fvdoc({"compile", "again.fvs", "-o", "BACK", "--name", "bench"}, ignored);
  for (const char* ext : {"doc", "lnk", "loc", "ndx"}) {
    const std::string name = std::string("/bench.") + ext;
    if (ReadHost(g_tp->Path("OUT") + name) != ReadHost(g_tp->Path("BACK") + name)) {
      std::fprintf(stderr, "the round trip changed bench.%s\n", ext);
      return 1;
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto cp = reporter.times.find("BM_CpDocumentFiles");
  if (cp != reporter.times.end() && cp->second > 0) {
    std::printf("\nratio (time of Folivane / time of the tool, same run):\n");
    for (const auto& [name, label] :
         {std::pair<const char*, const char*>{"BM_Compile", "fvdoc compile / cp of the files"},
          {"BM_Decompile", "fvdoc decompile / cp of the files"}}) {
      const auto t = reporter.times.find(name);
      if (t != reporter.times.end()) std::printf("%-44s %8.2f\n", label, t->second / cp->second);
    }
  }
  g_tp.reset();
  benchmark::Shutdown();
  return 0;
}
