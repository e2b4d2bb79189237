// The editor's session end on a large document against cp of the same files, run by turns
// in one run: a document of 10,000 frames and 50,000 links in which one frame's links
// were taken and one of them changed (merge into the old link file, deletion pass, location
// rebuild, both files replaced) versus cp of the link file and the location file.
// The same session end carried out from its journal (the journal written and synced, then the
// frames, the ring, the link files and the journal's removal) against the same cp, and one
// journal write of a frame change against dd of as many bytes with a sync.
// FV_BENCH_LINK_FRAMES sets the number of frames (5 links each).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/journal.h"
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

  // The frame file, for the session end from the journal: frame n leads to n + 1.
  fv::docstore::FrameFile frames;
  if (frames.Create(g_tp->platform().fs, fv::docstore::FrameFilePath(g_entry)) != 0) std::exit(1);
  for (int32_t f = 1; f <= g_frames; ++f) {
    fv::docstore::FrameRecord r;
    r.lines[0] = "Frame " + std::to_string(f);
    r.prev_frame = f == 1 ? g_frames : f - 1;
    r.next_frame = f == g_frames ? 1 : f + 1;
    frames.Write(f, r);
  }
  frames.Close();
}

// The journal of that session: the changed frame with ten lines, its five links.
fv::docstore::SessionJournal Journal() {
  fv::docstore::SessionJournal j;
  j.link_file_present = j.links_changed = true;
  j.last_frame = g_frames;
  fv::docstore::FrameRecord f;
  for (int k = 0; k < 10; ++k) f.lines[static_cast<size_t>(k)] = std::string(60, 'a' + k);
  f.line_count = 10;
  f.prev_frame = g_frames / 2 - 1;
  f.next_frame = g_frames / 2 + 1;
  j.frames = {{g_frames / 2, f}};
  j.links = g_session.lines;
  j.deleted = g_session.deleted;
  j.taken_frames = g_session.taken_frames;
  return j;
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

  const fv::docstore::SessionJournal journal = Journal();
  const size_t journal_bytes = fv::docstore::EncodeJournal(journal).size();
  const std::vector<double> end_ms = fvbench::Alternate({
      {fvbench::Timed([&] {
        fv::docstore::WriteJournal(g_tp->platform().fs, g_entry, journal);
        fv::docstore::FinishSession(g_tp->platform().fs, g_entry, journal, false);
      })},
      {fvbench::Timed([&] { fvbench::Shell(cp); }),
       [&] {
         fs::remove_all(to);
         fs::create_directories(to);
       }},
  });
  fvbench::TimeRow("session end from its journal vs cp of LNK and LOC", end_ms[0], end_ms[1], 0);

  const std::string sample = g_tp->Path("journal.sample");
  std::ofstream(sample, std::ios::binary) << fv::docstore::EncodeJournal(journal);
  const std::string dd = "dd if=" + fvbench::Quoted(sample) +
                         " of=" + fvbench::Quoted(g_tp->Path("journal.copy")) +
                         " conv=fsync status=none";
  const std::vector<double> change_ms = fvbench::Alternate(
      {{fvbench::Timed([&] { fv::docstore::WriteJournal(g_tp->platform().fs, g_entry, journal); })},
       {fvbench::Timed([&] { fvbench::Shell(dd); })}},
      3);
  fvbench::TimeRow("journal of a frame change (" + std::to_string(journal_bytes) +
                       " bytes) vs dd conv=fsync of as many",
                   change_ms[0], change_ms[1], 0);
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
