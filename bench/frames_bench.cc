// Frame deletion against the ordinary tool on the same data, run by turns in one run:
//   fvedit deleting every tenth frame of a document without links (Ctrl-F7)  vs  cp of its
//   frame file;
//   fvedit deleting every tenth frame of a document with 50,000 text links, renumbering their
//   definition lines and the location file  vs  cp of its three files.
// FV_BENCH_DELETE_FRAMES sets the size of the documents (default 10000 frames of 20 lines).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "editor/editor.h"
#include "harness.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 10000;
int64_t g_links = 0;
constexpr int64_t kLinks = 50000;

bool Marked(int64_t k) { return k % 10 == 0; }

// Document `base` with every tenth frame marked, kept as master copies for each run to start
// from. With links: 50,000 text links (on frames that stay, to frames that stay, in
// both directions), so the marked frames may go.
fv::docstore::CatalogueEntry MakeDocument(const std::string& base, bool with_links) {
  fv::testing::FixtureDocument doc;
  doc.base_name = base;
  const int64_t staying = g_frames - g_frames / 10;
  const int64_t per_frame =
      with_links ? std::min<int64_t>(20, (kLinks + staying - 1) / staying) : 0;
  for (int64_t k = 1; k <= g_frames; ++k) {
    fv::testing::FixtureFrame frame;
    for (int j = 1; j <= 20; ++j) {
      std::string line = "Frame " + std::to_string(k) + ", line " + std::to_string(j);
      if (!Marked(k) && j <= per_frame && g_links < kLinks) {
        // A target that stays, forward or back.
        int64_t to = (k * 7 + j * 131) % g_frames + 1;
        if (Marked(to)) to = to == g_frames ? 1 : to + 1;
        const std::string text = "L" + std::to_string(j);
        line += " " + fv::testing::TextLinkMarkup(text);
        doc.links[static_cast<int32_t>(k)].push_back(
            fv::docstore::TextLinkLine(static_cast<int32_t>(k), text, static_cast<int32_t>(to)));
        ++g_links;
      }
      frame.lines.push_back(line + " of the document");
    }
    if (Marked(k)) frame.lines[0] = "\x14";
    doc.frames.push_back(std::move(frame));
  }
  const fv::docstore::CatalogueEntry e = fv::testing::WriteDocument(*g_tp, doc, base);
  for (const char* ext : {".DOC", ".LNK", ".LOC"}) {
    fs::copy_file(g_tp->Path(base + ext), g_tp->Path("master." + base + ext));
  }
  return e;
}

void RestoreDocument(const std::string& base) {
  const auto overwrite = fs::copy_options::overwrite_existing;
  for (const char* ext : {".DOC", ".LNK", ".LOC"}) {
    fs::copy_file(g_tp->Path("master." + base + ext), g_tp->Path(base + ext), overwrite);
  }
}

// fvedit on catalogue record `record`: Ctrl-F7, then the end of the session.
void DeleteMarked(int record) {
  g_tp->Keys(std::to_string(record) + " Enter Ctrl-F7 y Enter F10 y");
  fv::editor::RunEdit(g_tp->platform(), {});
}

bool Deleted(const std::string& base) {
  const uintmax_t expected = static_cast<uintmax_t>(g_frames - g_frames / 10 + 1) * 1630;
  if (fs::file_size(g_tp->Path(base + ".DOC")) == expected) return true;
  std::fprintf(stderr, "the deletion left %ju bytes in %s.DOC, not %ju\n",
               fs::file_size(g_tp->Path(base + ".DOC")), base.c_str(), expected);
  return false;
}

std::string Copy(const std::string& base, const std::vector<std::string>& exts) {
  std::string command;
  for (const std::string& ext : exts) {
    if (!command.empty()) command += " && ";
    command += "cp " + fvbench::Quoted(g_tp->Path("master." + base + ext)) + " " +
               fvbench::Quoted(g_tp->Path("copy" + ext));
  }
  return command;
}

void RemoveCopies() {
  for (const char* ext : {".DOC", ".LNK", ".LOC"})
    fs::remove(g_tp->Path(std::string("copy") + ext));
}

}  // namespace

int main() {
  g_frames = fvbench::SizeFromEnv("FV_BENCH_DELETE_FRAMES", g_frames, 20);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  const fv::docstore::CatalogueEntry plain = MakeDocument("1", false);
  const fv::docstore::CatalogueEntry linked = MakeDocument("2", true);
  fv::testing::WriteCatalogue(*g_tp, {plain, linked});
  std::printf(
      "documents: %lld frames, every tenth marked; frame file %lld bytes; the linked one "
      "with %lld links, link file %lld bytes\n",
      static_cast<long long>(g_frames),
      static_cast<long long>(fs::file_size(g_tp->Path("master.1.DOC"))),
      static_cast<long long>(g_links),
      static_cast<long long>(fs::file_size(g_tp->Path("master.2.LNK"))));

  // Once outside the timing, to see that the deletions really happened.
  DeleteMarked(1);
  DeleteMarked(2);
  if (!Deleted("1") || !Deleted("2")) return 1;

  const std::string cp_plain = Copy("1", {".DOC"});
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed([] { DeleteMarked(1); }), [] { RestoreDocument("1"); }},
      {fvbench::Timed([&] { fvbench::Shell(cp_plain); }), RemoveCopies},
  });
  fvbench::TimeRow("frame deletion vs cp of the frame file", ms[0], ms[1], 0);

  const std::string cp_linked = Copy("2", {".DOC", ".LNK", ".LOC"});
  const std::vector<double> linked_ms = fvbench::Alternate({
      {fvbench::Timed([] { DeleteMarked(2); }), [] { RestoreDocument("2"); }},
      {fvbench::Timed([&] { fvbench::Shell(cp_linked); }), RemoveCopies},
  });
  fvbench::TimeRow(
      "frame deletion renumbering " + std::to_string(g_links) + " links vs cp of the three files",
      linked_ms[0], linked_ms[1], 10);
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
