// Frame deletion against the ordinary tool on the same data, run by turns in one run:
//   fvedit deleting every tenth frame of a document (Ctrl-F7)  vs  cp of its frame file.
// FV_BENCH_DELETE_FRAMES sets the size of the document (default 10000 frames of 20 lines).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "harness.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 10000;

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

}  // namespace

int main() {
  g_frames = fvbench::SizeFromEnv("FV_BENCH_DELETE_FRAMES", g_frames);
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

  const std::string cp = "cp " + fvbench::Quoted(g_tp->Path("master.doc")) + " " +
                         fvbench::Quoted(g_tp->Path("copy.bin"));
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed(DeleteMarked), RestoreDocument},
      {fvbench::Timed([&] { fvbench::Shell(cp); }), [] { fs::remove(g_tp->Path("copy.bin")); }},
  });
  fvbench::TimeRow("frame deletion vs cp of the frame file", ms[0], ms[1], 0);
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
