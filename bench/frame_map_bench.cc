// The reader's frame map ("m") on a document of 100,000 frames:
//   the map scrolled with Down from its first page to the last frame, with the bytes it keeps
//     for the rows it has read (goal: at most 16 a row, as the index list);
//   the map's first row drawn against a frame shown by GoToFrame (goal: at most 1.2x), and,
//     without a goal, its whole first page (20 frames read) against the same, and "m" against
//     PgDn in the reader, each from the key to the next screen presented.
// FV_BENCH_MAP_FRAMES sets the number of frames (default 100000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/frame_map_texts.h"
#include "harness.h"
#include "reader/reader.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"
#include "toolkit/frame_map.h"
#include "toolkit/lazy_list.h"
#include "toolkit/ui.h"

namespace {

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 100000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "frame_map_bench: %s\n", what);
  std::exit(1);
}

void MakeDocument() {
  fv::testing::FixtureDocument doc;
  doc.base_name = "MAP";
  for (int64_t k = 1; k <= g_frames; ++k) {
    fv::testing::FixtureFrame frame;
    // Every other frame starts with blank lines, which the map passes over.
    if (k % 2 == 0) frame.lines = {"", "    "};
    frame.lines.push_back("  Frame " + std::to_string(k) + " of the document");
    frame.lines.push_back("and a second line of text");
    doc.frames.push_back(std::move(frame));
  }
  fv::testing::WriteCatalogue(*g_tp, {fv::testing::WriteDocument(*g_tp, doc, "Map")});
}

void KeptBytesRow() {
  using Move = fv::toolkit::LazyList::Move;
  fv::docstore::FrameFile frames;
  if (frames.Open(g_tp->platform().fs, "MAP.DOC", false) != 0) Fail("cannot open the document");
  fv::toolkit::Ui ui(g_tp->platform());
  ui.InitScreen();
  fv::docstore::FrameFileTexts texts(frames);
  fv::toolkit::FrameMapSource source(texts);
  fv::toolkit::LazyList list(ui, source, size_t{1} << 20);
  list.Open(/*select_first=*/true);
  const double down = fvbench::Seconds([&] {
    while (list.Down() == Move::kMoved) {
    }
  });
  const int64_t read = list.lines_read();
  const size_t kept = list.kept_bytes();
  if (read != g_frames || list.selected_line() + 1 != g_frames) {
    Fail("the map did not go to the last frame");
  }
  std::printf("  the map keeps %zu bytes for %lld frames read; down to the end %.0f ms\n", kept,
              static_cast<long long>(read), down * 1000);
  fvbench::ValueRow("frame map to the end: bytes kept per row",
                    static_cast<double>(kept) / static_cast<double>(read), "B", 3, 16);
}

struct Stop {};

using Clock = std::chrono::steady_clock;

// A time row in microseconds: these take a few, below the milliseconds of the common rows.
void MicroRow(const std::string& what, double ours_ms, double peer_ms, double goal) {
  const double ratio = peer_ms > 0 ? ours_ms / peer_ms : 0;
  fvbench::AddRow({what, fvbench::Fixed(ours_ms * 1000, 2) + " us",
                   fvbench::Fixed(peer_ms * 1000, 2) + " us", fvbench::Fixed(ratio, 2) + "x",
                   fvbench::RatioGoal(ratio, goal)});
}

// The frame file as the map reads it, stopping the map when it asks for frame `stop_at`: by
// then every row before it is drawn. The time is taken before the stop, which costs the
// throw.
struct StoppingTexts : fv::toolkit::FrameTexts {
  StoppingTexts(fv::docstore::FrameFile& frames, int32_t stop) : texts(frames), stop_at(stop) {}
  int32_t LastFrame() override { return texts.LastFrame(); }
  bool FirstLine(int32_t n, std::string* line) override {
    if (n == stop_at) {
      stopped = Clock::now();
      throw Stop{};
    }
    return texts.FirstLine(n, line);
  }
  fv::docstore::FrameFileTexts texts;
  int32_t stop_at;
  Clock::time_point stopped;
};

// The map from its start until the rows before frame `stop_at` are drawn (21: the first page,
// when it waits for a key, as the screen is presented).
double MapUntil(fv::reader::ReaderState& s, int32_t stop_at) {
  const Clock::time_point start = Clock::now();
  StoppingTexts texts(s.frames, stop_at);
  g_tp->on_present = [&] {
    texts.stopped = Clock::now();
    throw Stop{};
  };
  try {
    fv::toolkit::ChooseFrameFromMap(s.ui, texts);
  } catch (const Stop&) {
  }
  g_tp->on_present = nullptr;
  return std::chrono::duration<double>(texts.stopped - start).count();
}

// The time from the first screen the reader shows (the document's first frame, waiting for
// a key) to the next one, which `keys` brings: what a terminal would paint next.
double KeyToScreen(const char* keys) {
  Clock::time_point first;
  int presents = 0;
  double seconds = 0;
  g_tp->on_present = [&] {
    ++presents;
    if (presents == 1) {
      first = Clock::now();
    } else {
      seconds = std::chrono::duration<double>(Clock::now() - first).count();
      throw Stop{};
    }
  };
  g_tp->Keys(keys);
  try {
    fv::reader::RunReader(g_tp->platform(), {"MAP.DOC"});
  } catch (const Stop&) {
  } catch (const fv::testing::ScriptExhausted&) {
  }
  g_tp->on_present = nullptr;
  if (presents < 2) Fail("the key brought no screen");
  return seconds;
}

void FirstRowRows() {
  fv::reader::ReaderState s(g_tp->platform());
  s.ui.InitScreen();
  fv::reader::SetDocumentPaths(s, "MAP.DOC", "MAP");
  if (fv::reader::OpenDocumentFiles(s) != 0) Fail("cannot open the document");
  // Reading the same frames over and over: many runs a repetition, for a time above the
  // clock's grain.
  constexpr int kTimes = 200;
  const std::vector<double> row = fvbench::Alternate({{[&] {
                                                        double total = 0;
                                                        for (int k = 0; k < kTimes; ++k)
                                                          total += MapUntil(s, 2);
                                                        return total / kTimes;
                                                      }},
                                                      {fvbench::Timed([&] {
                                                         for (int k = 0; k < kTimes; ++k)
                                                           fv::reader::GoToFrame(s, 2);
                                                       }),
                                                       {}}},
                                                     1);
  MicroRow("frame map: its first row drawn vs a frame shown (GoToFrame)", row[0], row[1] / kTimes,
           1.2);
  const std::vector<double> page = fvbench::Alternate({{[&] {
                                                         double total = 0;
                                                         for (int k = 0; k < kTimes; ++k)
                                                           total += MapUntil(s, 21);
                                                         return total / kTimes;
                                                       }},
                                                       {fvbench::Timed([&] {
                                                          for (int k = 0; k < kTimes; ++k)
                                                            fv::reader::GoToFrame(s, 2);
                                                        }),
                                                        {}}},
                                                      1);
  MicroRow("frame map: its first page drawn (20 frames read) vs a frame shown", page[0],
           page[1] / kTimes, 0);
  fv::reader::CloseDocumentFiles(s);
  const std::vector<double> keys = fvbench::Alternate(
      {{[] { return KeyToScreen("m"); }}, {[] { return KeyToScreen("PgDn"); }}}, 5);
  MicroRow("reader: m to the map on the screen vs PgDn to the next frame", keys[0], keys[1], 0);
}

}  // namespace

int main() {
  g_frames = fvbench::SizeFromEnv("FV_BENCH_MAP_FRAMES", g_frames, 21);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeDocument();
  std::printf("document: %lld frames\n", static_cast<long long>(g_frames));
  KeptBytesRow();
  FirstRowRows();
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
