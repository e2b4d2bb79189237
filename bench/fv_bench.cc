// Folivane against the ordinary tools on the same bytes, run by turns in one run:
//   fvconv cutting a text into frames   vs  cp of the three files it wrote, the minimal
//                                           same-cut program below, and dd writing the same
//                                           bytes; and fvconv with the options that keep
//                                           the text against its default cut, on that text
//                                           and on one that needs them on every line;
//   the reader's text search            vs  grep -aci over the frame file and grep -ci over
//                                           the text (LC_ALL=C, as every grep here);
//   that search in a real terminal      vs  the scripted run (fvread on a pseudo-terminal,
//                                           from Enter to the frame found on its output);
//   the reader's index search           vs  grep -m1 -F over the index file;
//   the editor's text search            vs  grep -ci over the text, and the longest stretch
//                                           of the scan between two looks at the keyboard.
// FV_BENCH_FRAMES sets the text's size (default 100000 frames of 20 lines), and
// FV_BENCH_INDEX_LINES the index file's (default 1000000 lines).
// `fv_bench --same-cut TEXT FOLDER` runs the minimal same-cut program alone.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/frame_search.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "harness.h"
#include "reader/reader.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;
using fvbench::Contender;
using fvbench::Quoted;
using fvbench::Shell;
using fvbench::Timed;

constexpr char kNeedle[] = "quokka";  // only in the last line, so every frame is read

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 100000;
int64_t g_index_lines = 1000000;
std::string g_bin;  // the programs' folder

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- The minimal same-cut program: what fvconv does to a text, written plainly: the text
// read in blocks of a megabyte, each line stripped of control characters and link markers
// byte by byte, cut at 78, placed in 20-line frames that form a ring, and the same three files
// written. The catalogue, the screen and the code page question are left out: this is the
// floor fvconv is measured against.
int SameCut(const std::string& text_path, const std::string& folder) {
  FILE* in = std::fopen(text_path.c_str(), "rb");
  if (in == nullptr) return 1;
  std::fseek(in, 0, SEEK_END);
  const auto size = static_cast<size_t>(std::ftell(in));
  std::fseek(in, 0, SEEK_SET);
  // The text in blocks of a megabyte; `consumed` counts the bytes before the block.
  std::vector<unsigned char> buf(1 << 20);
  size_t pos = 0, len = 0, consumed = 0;
  bool eof = false;
  auto fill = [&] {
    std::memmove(buf.data(), buf.data() + pos, len - pos);
    consumed += pos;
    len -= pos;
    pos = 0;
    const size_t room = buf.size() - len;
    const size_t got = std::fread(buf.data() + len, 1, room, in);
    len += got;
    eof = got < room;
  };
  std::string base = fs::path(text_path).stem().string().substr(0, 8);
  std::transform(base.begin(), base.end(), base.begin(), ::toupper);
  const std::string out = folder + "/" + base;

  constexpr size_t kRecord = fv::docstore::kFrameRecordSize, kField = 81;
  std::vector<char> doc;  // the frame file, written out every megabyte
  FILE* doc_file = std::fopen((out + ".DOC").c_str(), "wb");
  if (doc_file == nullptr) return 1;
  const auto header = fv::docstore::EncodeFrame(fv::docstore::HeaderFrame());
  doc.insert(doc.end(), header.begin(), header.end());
  char rec[kRecord];
  auto clear = [&] {
    for (size_t k = 0; k < 20; ++k) {
      rec[k * kField] = 0;
      std::memset(rec + k * kField + 1, ' ', 80);
    }
  };
  int32_t frame = 1;
  int row = 1;
  char first[kRecord];
  auto put = [&](const char* p, size_t n) {
    rec[(row - 1) * kField] = static_cast<char>(n);
    std::memcpy(rec + (row - 1) * kField + 1, p, n);
  };
  auto write_frame = [&](int count, int32_t prev, int32_t next) {
    rec[1620] = static_cast<char>(count);
    rec[1621] = 0;
    fv::docstore::EncodeInt32(reinterpret_cast<uint8_t*>(rec) + 1622, prev);
    fv::docstore::EncodeInt32(reinterpret_cast<uint8_t*>(rec) + 1626, next);
    if (frame == 1) std::memcpy(first, rec, kRecord);
    doc.insert(doc.end(), rec, rec + kRecord);
    if (doc.size() >= (1 << 20)) {
      std::fwrite(doc.data(), 1, doc.size(), doc_file);
      doc.clear();
    }
  };
  auto next_row = [&] {
    if (++row <= 20) return;
    write_frame(20, frame == 1 ? 1 : frame - 1, frame + 1);
    ++frame;
    row = 1;
    clear();
  };
  clear();
  bool done = false;
  std::array<bool, 256> kept{};  // the bytes a frame line keeps
  for (int c = 32; c < 256; ++c) kept[c] = c != 174 && c != 175 && c != 240;
  char line[256];
  while (true) {
    if (len - pos < 4096 && !eof) fill();
    if (pos == len) break;
    // A line's end within its first 256 bytes is found with memchr; a longer line is gone
    // through byte by byte.
    size_t length = 0;
    const unsigned char* const p = buf.data() + pos;
    const size_t window = std::min<size_t>(len - pos, 256);
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', window));
    const auto* cr = static_cast<const unsigned char*>(
        std::memchr(p, '\r', lf != nullptr ? static_cast<size_t>(lf - p) : window));
    const unsigned char* end = cr != nullptr ? cr : lf;
    if (end == nullptr && (window == len - pos) && eof) end = p + window;  // the last line
    if (end != nullptr) {
      for (const unsigned char* q = p; q < std::min(end, p + 255); ++q) {
        line[length] = static_cast<char>(*q);
        length += kept[*q];
      }
      pos = static_cast<size_t>(end - buf.data());
      if (pos < len) {
        const unsigned char c = buf[pos++];
        if (c == '\r' && pos == len && !eof) fill();
        if (c == '\r' && pos < len && buf[pos] == '\n') ++pos;
      }
    } else {
      size_t taken = 0;
      while (true) {
        if (pos == len) {
          if (eof) break;
          fill();
          if (pos == len) break;
        }
        const unsigned char c = buf[pos++];
        if (c == '\r' || c == '\n') {
          if (c == '\r' && pos == len && !eof) fill();
          if (c == '\r' && pos < len && buf[pos] == '\n') ++pos;
          break;
        }
        if (taken < 255) {
          line[length] = static_cast<char>(c);
          length += kept[c];
          ++taken;
        }
      }
    }
    while (length > 0 && line[length - 1] == ' ') --length;
    if (length > 78) {
      put(line, 78);
      next_row();
      put(line + 78, std::min<size_t>(length - 78, 80));
    } else {
      put(line, length);
    }
    // The end: nothing left but a closing run of Ctrl-Z marks, if anything.
    if (size - (consumed + pos) <= 512 && !eof) fill();
    if (size - (consumed + pos) <= 512 &&
        std::all_of(buf.begin() + static_cast<std::ptrdiff_t>(pos),
                    buf.begin() + static_cast<std::ptrdiff_t>(len),
                    [](unsigned char c) { return c == 0x1A; })) {
      write_frame(row, frame - 1, 1);
      done = true;
      break;
    }
    next_row();
  }
  if (!done) write_frame(row, frame - 1, 1);
  std::fclose(in);
  std::fwrite(doc.data(), 1, doc.size(), doc_file);
  // Frame 1's previous frame is the last one.
  fv::docstore::EncodeInt32(reinterpret_cast<uint8_t*>(first) + 1622, frame);
  std::fseek(doc_file, static_cast<long>(kRecord), SEEK_SET);
  std::fwrite(first, 1, kRecord, doc_file);
  const bool written = std::fclose(doc_file) == 0;
  std::ofstream(out + ".LOC", std::ios::binary)
      << std::string(4 * static_cast<size_t>(frame + 1), '\0');
  std::ofstream(out + ".LNK", std::ios::binary) << "0\r\n";
  return written ? 0 : 1;
}

// ---- The data

void MakeText() {
  std::ofstream out(g_tp->Path("BENCH.TXT"), std::ios::binary);
  const int64_t lines = g_frames * 20;
  std::string chunk;
  for (int64_t i = 1; i < lines; ++i) {
    chunk += "Line " + std::to_string(i) + " of the text, with words the search passes over\r\n";
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk << "The last line holds the " << kNeedle << "\r\n";
}

// The index file of the converted document: the term looked for only on its last line, which
// names the last frame.
void MakeIndex() {
  std::ofstream out(g_tp->Path("DOCS/BENCH.NDX"), std::ios::binary);
  std::string chunk;
  char line[64];
  for (int64_t i = 1; i < g_index_lines; ++i) {
    std::snprintf(line, sizeof line, "TERM %07lld OF THE INDEX:%lld\r\n", static_cast<long long>(i),
                  static_cast<long long>(i % g_frames + 1));
    chunk += line;
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  std::string upper(kNeedle);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  out << chunk << upper << ":" << g_frames << "\r\n";
}

// ---- fvconv

const char* const kDocExts[] = {".DOC", ".LNK", ".LOC"};

void RemoveDocument(const std::string& folder) {
  for (const char* ext : kDocExts) fs::remove(g_tp->Path(folder + "/BENCH" + ext));
}

// A text that needs the options on every line: a tab, a dash, quotes and an ellipsis, and a
// line of 200 characters in every twentieth.
void TypographicRows() {
  const std::string fvconv = g_bin + "/fvconv";
  // The rows after these read the catalogue the converter rows left.
  const std::string catalogue = ReadHost(g_tp->Path("docfiles.fv"));
  {
    std::ofstream out(g_tp->Path("TYPO.TXT"), std::ios::binary);
    std::string chunk;
    for (int64_t i = 1; i <= g_frames * 20; ++i) {
      chunk += "Line " + std::to_string(i) +
               "\tof the text \u2014 with \u201Cwords\u201D the search passes over\u2026";
      if (i % 20 == 0) chunk += std::string(140, 'x');
      chunk += "\r\n";
      if (chunk.size() > (1 << 20)) {
        out << chunk;
        chunk.clear();
      }
    }
    out << chunk;
  }
  for (const char* folder : {"TCUT", "TOPT"}) fs::create_directories(g_tp->Path(folder));
  const std::string plain = Quoted(fvconv) + " TYPO.TXT TCUT Typographic >/dev/null 2>&1";
  const std::string keep =
      Quoted(fvconv) + " --wrap --tabs 8 --translit TYPO.TXT TOPT Typographic >/dev/null 2>&1";
  auto fresh = [](const char* folder) {
    return [folder] {
      for (const char* ext : kDocExts) fs::remove(g_tp->Path(std::string(folder) + "/TYPO" + ext));
      fs::remove(g_tp->Path("docfiles.fv"));
    };
  };
  const std::vector<double> ms = fvbench::Alternate({
      {Timed([&] { Shell(keep); }), fresh("TOPT")},
      {Timed([&] { Shell(plain); }), fresh("TCUT")},
  });
  fvbench::TimeRow("fvconv --wrap --tabs 8 --translit vs the default cut, typographic text", ms[0],
                   ms[1], 1.3);
  fs::remove(g_tp->Path("TYPO.TXT"));
  std::ofstream(g_tp->Path("docfiles.fv"), std::ios::binary) << catalogue;
}

void ConverterRows() {
  const std::string fvconv = g_bin + "/fvconv", self = fvbench::ProgramFolder() + "/fv_bench";
  for (const char* folder : {"DOCS", "COPY", "CUT", "DD", "OPTS"})
    fs::create_directories(g_tp->Path(folder));
  const std::string convert = Quoted(fvconv) + " BENCH.TXT DOCS Benchmark >/dev/null 2>&1";
  const std::string same_cut = Quoted(self) + " --same-cut BENCH.TXT CUT";
  // The options that keep the text, on the same text (its lines need none of them, so this is
  // what asking for them costs).
  const std::string keep_text =
      Quoted(fvconv) + " --wrap --tabs 8 --translit BENCH.TXT OPTS Benchmark >/dev/null 2>&1";
  const std::string cp = "cp DOCS/BENCH.DOC DOCS/BENCH.LNK DOCS/BENCH.LOC COPY/";
  std::string dd;
  for (const char* ext : kDocExts) {
    dd += std::string(dd.empty() ? "" : " && ") + "dd if=DOCS/BENCH" + ext + " of=DD/BENCH" + ext +
          " bs=1M status=none";
  }
  auto fresh_document = [] {
    RemoveDocument("DOCS");
    fs::remove(g_tp->Path("docfiles.fv"));
  };

  // Once outside the timing: the minimal program writes what fvconv writes.
  fresh_document();
  Shell(convert);
  Shell(same_cut);
  for (const char* ext : kDocExts) {
    if (ReadHost(g_tp->Path(std::string("DOCS/BENCH") + ext)) !=
        ReadHost(g_tp->Path(std::string("CUT/BENCH") + ext))) {
      std::fprintf(stderr, "the minimal same-cut program wrote another BENCH%s\n", ext);
      std::exit(1);
    }
  }
  std::printf("text: %lld frames, %ju bytes; frame file %ju bytes\n",
              static_cast<long long>(g_frames), fs::file_size(g_tp->Path("BENCH.TXT")),
              fs::file_size(g_tp->Path("DOCS/BENCH.DOC")));

  const std::vector<double> ms = fvbench::Alternate({
      {Timed([&] { Shell(convert); }), fresh_document},
      {Timed([&] { Shell(cp); }), [] { RemoveDocument("COPY"); }},
      {Timed([&] { Shell(same_cut); }), [] { RemoveDocument("CUT"); }},
      {Timed([&] { Shell(dd); }), [] { RemoveDocument("DD"); }},
      {Timed([&] { Shell(keep_text); }),
       [] {
         RemoveDocument("OPTS");
         fs::remove(g_tp->Path("docfiles.fv"));
       }},
  });
  fvbench::TimeRow("fvconv vs cp of the same bytes", ms[0], ms[1], 0);
  fvbench::TimeRow("fvconv vs the minimal same-cut program", ms[0], ms[2], 1.3);
  fvbench::TimeRow("fvconv vs dd writing the same bytes", ms[0], ms[3], 5.0);
  fvbench::TimeRow("fvconv --wrap --tabs 8 --translit vs the default cut", ms[4], ms[0], 1.3);
}

// ---- The reader's searches

const char kDocument[] = "C:\\DOCS\\BENCH.DOC";

void RunReader(const std::string& keys) {
  g_tp->Keys(keys);
  fv::reader::RunReader(g_tp->platform(), {kDocument, "1"});
}

// Runs keys that leave the reader waiting on the frame found, and checks that it is the last.
void CheckShowsTheLastFrame(const std::string& keys, const char* what) {
  g_tp->Keys(keys);
  try {
    fv::reader::RunReader(g_tp->platform(), {kDocument, "1"});
  } catch (const fv::testing::ScriptExhausted&) {
  }
  if (!g_tp->ScreenHas(std::string("holds the ") + kNeedle)) {
    std::fprintf(stderr, "the reader's %s did not show the last frame\n", what);
    std::exit(1);
  }
}

const std::string kTextSearchKeys = std::string("Ctrl-Q f '") + kNeedle + "' Enter";

// The scripted text search from Enter to the frame shown: from the screen shown before Enter
// is read to the one shown before the next key.
double ScriptedSearchSeconds() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point before_enter, after_search;
  bool searched = false;
  g_tp->on_present = [&] {
    const size_t left = g_tp->KeysLeft();
    if (left == 2) before_enter = Clock::now();
    if (left == 1 && !searched) {
      after_search = Clock::now();
      searched = true;
    }
  };
  RunReader(kTextSearchKeys + " Esc");
  g_tp->on_present = nullptr;
  return std::chrono::duration<double>(after_search - before_enter).count();
}

// A program on a pseudo-terminal of 80x25 (TERM=xterm-256color), with all it writes kept.
class PtyProgram {
 public:
  PtyProgram(const std::string& folder, const std::vector<std::string>& argv) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // What it wrote without the terminal's control sequences, which stand between the
  // letters of a text written in colour.
  size_t written() const { return out_.size(); }
  const std::string& out() const { return out_; }
  void Send(std::string_view keys) {
    if (write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      std::fprintf(stderr, "cannot type on the pseudo-terminal\n");
    }
  }
  // Reads what the program writes until `text` stands in it after `from`.
  bool WaitFor(std::string_view text, size_t from, int timeout_ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      struct pollfd p {
        fd_, POLLIN, 0
      };
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;  // the program has ended
      Keep(std::string_view(buf, static_cast<size_t>(n)));
    }
    return true;
  }
  // Reads to the end of the program's output and waits for it to end.
  void WaitForEnd() {
    WaitFor("\x01never\x01", 0, 5000);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      usleep(10000);
    }
    std::fprintf(stderr, "the program on the pseudo-terminal did not end\n");
  }

 private:
  void Keep(std::string_view bytes) {
    for (const char c : bytes) {
      switch (escape_) {
        case Escape::kNone:
          if (c == '\x1B') {
            escape_ = Escape::kStart;
          } else {
            out_.push_back(c);
          }
          break;
        case Escape::kStart:  // CSI, or a character set or other two-byte sequence
          escape_ = c == '['               ? Escape::kCsi
                    : c == '(' || c == ')' ? Escape::kOneMore
                                           : Escape::kNone;
          break;
        case Escape::kOneMore:
          escape_ = Escape::kNone;
          break;
        case Escape::kCsi:
          if (c >= 0x40 && c <= 0x7E) escape_ = Escape::kNone;
          break;
      }
    }
  }

  enum class Escape { kNone, kStart, kOneMore, kCsi };
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  Escape escape_ = Escape::kNone;
};

// fvread on a pseudo-terminal: the same search, from the Enter typed to the found frame's
// text on the terminal.
double RealTerminalSearchSeconds() {
  PtyProgram reader(g_tp->dir(), {g_bin + "/fvread", "DOCS/BENCH.DOC", "1"});
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "fvread on a pseudo-terminal: %s\n", what);
    std::exit(1);
  };
  if (!reader.started()) fail("cannot start");
  if (!reader.WaitFor("Line 20 of", 0)) fail("the first frame did not show");
  size_t from = reader.written();
  reader.Send("\x11");
  reader.Send("f");
  if (!reader.WaitFor("Search For:", from)) fail("no search prompt");
  from = reader.written();
  reader.Send(kNeedle);
  if (!reader.WaitFor(kNeedle, from)) fail("the text typed did not show");
  from = reader.written();
  const auto start = std::chrono::steady_clock::now();
  reader.Send("\r");
  if (!reader.WaitFor(kNeedle, from)) fail("the frame found did not show");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  reader.Send("qy");
  reader.WaitForEnd();
  return seconds;
}

void ReaderSearchRows() {
  CheckShowsTheLastFrame(kTextSearchKeys, "text search");
  const std::string grep_frames =
      std::string("LC_ALL=C grep -aci ") + kNeedle + " DOCS/BENCH.DOC >/dev/null";
  const std::string grep_text =
      std::string("LC_ALL=C grep -ci ") + kNeedle + " BENCH.TXT >/dev/null";
  std::vector<double> ms = fvbench::Alternate({
      {Timed([] { RunReader(kTextSearchKeys + " Esc"); })},
      {Timed([&] { Shell(grep_frames); })},
      {Timed([&] { Shell(grep_text); })},
  });
  fvbench::TimeRow("reader text search vs grep -aci over the frame file", ms[0], ms[1], 1.0);
  fvbench::TimeRow("reader text search vs grep -ci over the text", ms[0], ms[2], 0);

  // Two programs at once and a terminal between them: more repetitions steady the median.
  ms = fvbench::Alternate({{RealTerminalSearchSeconds}, {ScriptedSearchSeconds}}, 3);
  fvbench::TimeRow("reader text search: real terminal vs scripted run", ms[0], ms[1], 1.2);

  MakeIndex();
  const std::string index_keys = std::string("Ctrl-F10 '") + kNeedle + "' Enter";
  CheckShowsTheLastFrame(index_keys, "index search");
  std::string upper(kNeedle);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const std::string grep_index = "LC_ALL=C grep -m1 -F " + upper + " DOCS/BENCH.NDX >/dev/null";
  ms = fvbench::Alternate({
      {Timed([&] { RunReader(index_keys + " Esc"); })},
      {Timed([&] { Shell(grep_index); })},
  });
  std::printf("index: %lld lines, %ju bytes\n", static_cast<long long>(g_index_lines),
              fs::file_size(g_tp->Path("DOCS/BENCH.NDX")));
  fvbench::TimeRow("reader index search vs grep -m1 -F", ms[0], ms[1], 1.5);
}

// ---- The editor's text search (Ctrl-Q F in fvedit) over the same document, and the longest
// stretch of that scan between two looks at the keyboard, which bounds how long an Esc typed
// during the search waits (the terminal adds at most its 5 ms between polls).

void EditorSearch(const std::string& after) {
  g_tp->Keys(std::string("1 Enter Ctrl-Q f '") + kNeedle + "' Enter " + after);
  fv::editor::RunEdit(g_tp->platform(), {});
}

void EditorSearchRows() {
  try {
    EditorSearch("");  // waits on the frame found
  } catch (const fv::testing::ScriptExhausted&) {
  }
  if (!g_tp->ScreenHas(std::string("holds the ") + kNeedle)) {
    std::fprintf(stderr, "the editor's search did not show the last frame\n");
    std::exit(1);
  }
  const std::string grep = std::string("LC_ALL=C grep -ci ") + kNeedle + " BENCH.TXT >/dev/null";
  const std::vector<double> ms = fvbench::Alternate({
      {Timed([] { EditorSearch("F10 y"); })},
      {Timed([&] { Shell(grep); })},
  });
  fvbench::TimeRow("editor text search vs grep -ci over the text", ms[0], ms[1], 1.5);

  fv::docstore::FrameFile frames;
  if (frames.Open(g_tp->platform().fs, kDocument, false) != 0) return;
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
  fvbench::ValueRow("text search: longest stretch between key checks", longest, "ms", 2, 50);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--same-cut") return SameCut(argv[2], argv[3]);
  g_frames = fvbench::SizeFromEnv("FV_BENCH_FRAMES", g_frames);
  g_index_lines = fvbench::SizeFromEnv("FV_BENCH_INDEX_LINES", g_index_lines, 2);
  g_bin = fvbench::ProgramFolder() + "/bin";
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeText();
  ConverterRows();
  TypographicRows();
  ReaderSearchRows();
  EditorSearchRows();
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
