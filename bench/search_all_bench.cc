// The search of every document against grep over the same frame files, by turns in one run:
//   fvdoc grep TEXT over a catalogue of 1,000 documents of 100 frames each
//     vs  LC_ALL=C grep -rci TEXT over the folder of their frame files;
//   the search itself (docstore::CatalogueSearch, every find taken) vs the same grep;
//   the reader's S: the time from Enter in the prompt to the first row of the list shown, for
//     the text (found at once) and for a text only the last frame of the last document holds
//     (the first row waits for the whole search);
//   the bytes the list keeps for each find (the finds are places; their text is read again).
// FV_BENCH_SEARCH_DOCS and FV_BENCH_SEARCH_FRAMES set the sizes (default 1000 and 100).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/catalogue_finds.h"
#include "docstore/catalogue_search.h"
#include "harness.h"
#include "reader/catalogue_search.h"
#include "reader/reader.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

constexpr char kText[] = "lighthouse";  // in about one line of 200, in any case

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_docs = 1000;
int64_t g_frames = 100;
std::string g_bin;

using fvbench::Shell;

// Lines of ordinary words, 60 to 78 characters; now and then one holds the text.
void MakeInstallation() {
  static const char* const kWords[] = {
      "the",   "keeper", "of",    "a",      "light",   "stood",  "on",     "rock",   "and",
      "sea",   "wind",   "ships", "passed", "night",   "lamp",   "oil",    "stairs", "tower",
      "storm", "gulls",  "chart", "coast",  "harbour", "bell",   "fog",    "watch",  "log",
      "north", "south",  "waves", "boat",   "rope",    "signal", "beacon", "island", "tide"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> one_in(0, 199);
  std::vector<fv::docstore::CatalogueEntry> entries;
  for (int64_t d = 1; d <= g_docs; ++d) {
    fv::testing::FixtureDocument doc;
    doc.directory = "DOCS\\";
    doc.base_name = std::to_string(d);
    for (int64_t f = 0; f < g_frames; ++f) {
      fv::testing::FixtureFrame frame;
      for (int l = 0; l < fv::docstore::kFrameLines; ++l) {
        std::string line;
        if (one_in(rng) == 0) line = (one_in(rng) % 2 == 0) ? "The Lighthouse " : "a LIGHTHOUSE ";
        while (line.size() < 60) line += std::string(kWords[word(rng)]) + " ";
        line.pop_back();
        frame.lines.push_back(line);
      }
      doc.frames.push_back(std::move(frame));
    }
    if (d == g_docs) doc.frames.back().lines.back() = "the last line holds a zebra";
    entries.push_back(fv::testing::WriteDocument(*g_tp, doc, "Document " + std::to_string(d)));
  }
  fv::testing::WriteCatalogue(*g_tp, entries);
}

int64_t EngineFinds() {
  fv::docstore::Catalogue catalogue;
  if (catalogue.OpenReadOnly(g_tp->platform().fs) != 0) std::exit(1);
  fv::docstore::CatalogueSearch search(g_tp->platform().fs, catalogue, "LIGHTHOUSE");
  int64_t n = 0;
  while (true) {
    const auto step = search.Next();
    if (step == fv::docstore::CatalogueSearch::Step::kEnd) break;
    if (step == fv::docstore::CatalogueSearch::Step::kHit) ++n;
  }
  return n;
}

void SearchRows() {
  const std::string dir = g_tp->dir();
  const std::string fvdoc = "cd " + fvbench::Quoted(dir) + " && LANG=C.UTF-8 " +
                            fvbench::Quoted(g_bin + "/fvdoc") + " grep " + kText + " > fvdoc.out";
  const std::string grep =
      "cd " + fvbench::Quoted(dir) + " && LC_ALL=C grep -rci " + kText + " DOCS > grep.out";
  // Both write to a file: with its output on /dev/null grep stops reading a file at its first
  // match, as with -q. grep's status is 0 when it found lines, as fvdoc's is.
  int64_t finds = 0;
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed([&] { Shell(fvdoc); })},
      {fvbench::Timed([&] { Shell(grep); })},
      {fvbench::Timed([&] { finds = EngineFinds(); })},
  });
  std::printf("  %lld finds in %lld documents of %lld frames\n", static_cast<long long>(finds),
              static_cast<long long>(g_docs), static_cast<long long>(g_frames));
  fvbench::TimeRow("fvdoc grep over " + std::to_string(g_docs) + " documents vs grep -rci", ms[0],
                   ms[1], 1.0);
  fvbench::TimeRow("the search itself, every find taken, vs grep -rci", ms[2], ms[1], 1.0);
}

// The reader on a script that opens document 1 and searches; the time from the Enter that
// ends the prompt until the first row of finds is presented.
double FirstRowMs(const std::string& text) {
  g_tp->Keys("1 Enter S '" + text + "'");
  bool entered = false;
  std::chrono::steady_clock::time_point start, shown;
  bool have_row = false;
  g_tp->on_present = [&] {
    if (!entered && g_tp->Row(1) == "Search All Documents For : " + text) {
      entered = true;
      g_tp->Keys("Enter");
      start = std::chrono::steady_clock::now();
    } else if (entered && !have_row && !g_tp->Row(3).empty() &&
               g_tp->Row(3).starts_with("Document ")) {
      have_row = true;
      shown = std::chrono::steady_clock::now();
      g_tp->Keys("~Esc Esc Esc");
    }
  };
  try {
    fv::reader::RunReader(g_tp->platform(), {});
  } catch (const fv::testing::ScriptExhausted&) {
  }
  g_tp->on_present = nullptr;
  while (g_tp->KeysLeft() > 0) {
    try {
      g_tp->platform().console.ReadKey();
    } catch (...) {
      break;
    }
  }
  if (!have_row) {
    std::fprintf(stderr, "the list showed no row\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(shown - start).count();
}

void FirstRowAndMemoryRows() {
  for (const std::string text : {kText, "zebra"}) {
    std::vector<double> first;
    for (int r = 0; r < fvbench::Repetitions(); ++r) first.push_back(FirstRowMs(text));
    fvbench::ValueRow("reader S: Enter to the first find shown (" + text + ")",
                      fvbench::Median(first), "ms", 2, 50);
  }

  fv::docstore::Catalogue catalogue;
  if (catalogue.OpenReadOnly(g_tp->platform().fs) != 0) std::exit(1);
  fv::docstore::CatalogueFinds finds(g_tp->platform().fs, catalogue, "LIGHTHOUSE");
  while (finds.FindMore({}) == fv::toolkit::FoundSource::Step::kFound) {
  }
  const double per_find =
      finds.size() > 0 ? static_cast<double>(finds.kept_bytes()) / finds.size() : 0;
  std::printf("  %zu finds kept in %zu bytes\n", finds.size(), finds.kept_bytes());
  fvbench::ValueRow("bytes kept per find (vector room included)", per_find, "B", 1, 16);
}

}  // namespace

int main() {
  g_docs = fvbench::SizeFromEnv("FV_BENCH_SEARCH_DOCS", g_docs);
  g_frames = fvbench::SizeFromEnv("FV_BENCH_SEARCH_FRAMES", g_frames);
  g_bin = fvbench::ProgramFolder() + "/bin";
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeInstallation();
  SearchRows();
  FirstRowAndMemoryRows();
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
