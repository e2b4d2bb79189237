// The editor's session end on a large document against cp of the same files, run by turns
// in one run: a document of 10,000 frames and 50,000 links in which one frame's links
// were taken and one of them changed (merge into the old link file, deletion pass, location
// rebuild, both files replaced) versus cp of the link file and the location file.
// FV_BENCH_LINK_FRAMES sets the number of frames (5 links each).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "harness.h"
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

}  // namespace

int main() {
  g_frames = static_cast<int32_t>(fvbench::SizeFromEnv("FV_BENCH_LINK_FRAMES", g_frames, 2));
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

  const std::string from = g_tp->Path("DOCS"), to = g_tp->Path("COPY");
  fs::create_directories(to);
  const std::string cp = "cp " + fvbench::Quoted(from + "/BIG.LNK") + " " +
                         fvbench::Quoted(from + "/BIG.LOC") + " " + fvbench::Quoted(to) + "/";
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed(
          [] { fv::docstore::RewriteLinkFiles(g_tp->platform().fs, g_entry, g_session); })},
      {fvbench::Timed([&] { fvbench::Shell(cp); }),
       [&] {
         fs::remove_all(to);
         fs::create_directories(to);
       }},
  });
  fvbench::TimeRow("link-file session end vs cp of LNK and LOC", ms[0], ms[1], 0);
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
