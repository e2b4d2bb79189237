// The editor's session end on a large document against cp of the same files, measured in
// the same run: a document of 10,000 frames and 50,000 links in which one frame's links
// were taken and one of them changed (merge into the old link file, deletion pass, location
// rebuild, both files replaced) versus cp of the link file and the location file.
// FV_BENCH_LINK_FRAMES sets the number of frames (5 links each).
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

#include "docstore/catalogue.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;
using fv::docstore::TextLinkLine;

constexpr int kLinksPerFrame = 5;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
fv::docstore::CatalogueEntry g_entry;
fv::docstore::LinkSessionEnd g_session;
int32_t g_frames = 10000;

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "command failed: " << command << "\n";
    std::exit(1);
  }
}

std::string Link(int32_t frame, int k) {
  return TextLinkLine(frame, "Link " + std::to_string(k) + " of frame " + std::to_string(frame),
                      frame % g_frames + 1);
}

// The link file and location file only: the session end never reads the frame file.
void MakeDocument() {
  fs::create_directories(g_tp->Path("DOCS"));
  std::ofstream links(g_tp->Path("DOCS/BIG.LNK"), std::ios::binary);
  for (int32_t f = 1; f <= g_frames; ++f) {
    links << "#\r\n";
    for (int k = 0; k < kLinksPerFrame; ++k) links << Link(f, k) << "\r\n";
  }
  links.close();
  std::ofstream(g_tp->Path("DOCS/BIG.LOC"), std::ios::binary)
      << std::string(4 * static_cast<size_t>(g_frames + 1), '\0');
  g_entry = fv::testing::MakeEntry("Big", "C:\\DOCS\\", "BIG");
  fv::docstore::RebuildLocationFile(g_tp->platform().fs, fv::docstore::LinkFilePath(g_entry),
                                    fv::docstore::LocationFilePath(g_entry));

  // Frame g_frames / 2 taken; its link 2 deleted and made again with another target.
  const int32_t frame = g_frames / 2;
  for (int k = 0; k < kLinksPerFrame; ++k) {
    g_session.lines.push_back(k == 2 ? TextLinkLine(frame, "Changed", 1) : Link(frame, k));
  }
  g_session.deleted = {Link(frame, 2)};
  g_session.taken_frames = {frame};
  g_session.merge = true;
}

void BM_LinkSessionEnd(benchmark::State& state) {
  for (auto _ : state) {
    fv::docstore::RewriteLinkFiles(g_tp->platform().fs, g_entry, g_session);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(g_tp->Path("DOCS/BIG.LNK"))));
}

void BM_CpLinkAndLocationFiles(benchmark::State& state) {
  const std::string from = g_tp->Path("DOCS"), to = g_tp->Path("COPY");
  fs::create_directories(to);
  for (auto _ : state) Shell("cp '" + from + "/BIG.LNK' '" + from + "/BIG.LOC' '" + to + "/'");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(g_tp->Path("DOCS/BIG.LNK"))));
}

BENCHMARK(BM_LinkSessionEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpLinkAndLocationFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
  if (const char* n = std::getenv("FV_BENCH_LINK_FRAMES"); n != nullptr && std::atoll(n) > 1) {
    g_frames = static_cast<int32_t>(std::atoll(n));
  }
  benchmark::Initialize(&argc, argv);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeDocument();
  std::printf("document: %d frames, %d links; link file %lld bytes, location file %lld bytes\n",
              g_frames, g_frames * kLinksPerFrame,
              static_cast<long long>(fs::file_size(g_tp->Path("DOCS/BIG.LNK"))),
              static_cast<long long>(fs::file_size(g_tp->Path("DOCS/BIG.LOC"))));

  // Once outside the timing, to see that the change arrived where it belongs.
  fv::docstore::RewriteLinkFiles(g_tp->platform().fs, g_entry, g_session);
  fv::docstore::LinkFile lf;
  fv::docstore::LocationFile loc;
  auto& dfs = g_tp->platform().fs;
  if (lf.Open(dfs, fv::docstore::LinkFilePath(g_entry)) != 0 ||
      loc.Open(dfs, fv::docstore::LocationFilePath(g_entry), false) != 0 ||
      lf.FrameLinesEditor(loc.Read(g_frames / 2)) != g_session.lines ||
      lf.FrameLinesEditor(loc.Read(g_frames)).size() != kLinksPerFrame) {
    std::fprintf(stderr, "the session end did not leave the changed frame's links in place\n");
    return 1;
  }
  lf.Close();
  loc.Close();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto a = reporter.times.find("BM_LinkSessionEnd");
  const auto b = reporter.times.find("BM_CpLinkAndLocationFiles");
  if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
    std::printf("\nratio (time of Folivane / time of the tool, same run):\n");
    std::printf("%-44s %8.2f\n", "link-file session end / cp of LNK and LOC",
                a->second / b->second);
  }
  g_tp.reset();
  benchmark::Shutdown();
  return 0;
}
