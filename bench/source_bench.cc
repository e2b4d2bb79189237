// Documents as text against the ordinary tool on the same data, run by turns in one run:
//   fvdoc compile of a 20,000-frame source   vs  cp of the document's four files, and
//                                                iconv -f UTF-8 -t CP437 of the source
//   fvdoc decompile of that document         vs  the same cp, and iconv -f CP437 -t UTF-8 of
//                                                the frame file
// and the peak memory of the fvdoc program for each (and for fvdoc check), at this size and at
// 100,000 frames
// (FV_BENCH_SOURCE_BIG_FRAMES).
// Every frame has 20 lines, a text link to the next frame and one back; every tenth frame an
// index term. FV_BENCH_SOURCE_FRAMES sets the number of frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "harness.h"
#include "source/source.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<fv::testing::TestPlatform> g_tp;
int64_t g_frames = 20000;

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeSource(int64_t frames, const std::string& name) {
  std::ofstream out(g_tp->Path(name), std::ios::binary);
  std::string text = "@description Bench\n";
  for (int64_t k = 1; k <= frames; ++k) {
    const int64_t next = k == frames ? 1 : k + 1, prev = k == 1 ? frames : k - 1;
    text += "@frame " + std::to_string(k) + "\n";
    for (int j = 1; j <= 18; ++j) {
      text += "Frame " + std::to_string(k) + ", line " + std::to_string(j) +
              " of the document, with some ordinary text on it\n";
    }
    text += "{Next page|" + std::to_string(next) + "}   {Previous page|" + std::to_string(prev) +
            "}\n\n";
    if (k % 10 == 0) text += "@index TERM " + std::to_string(k) + "\n";
    if (text.size() > (1 << 20)) {
      out << text;
      text.clear();
    }
  }
  out << text;
}

// The most memory the fvdoc program held for `args` (run in the bench folder), in MB.
double PeakMegabytes(const std::string& args) {
  const std::string fvdoc = fvbench::ProgramFolder() + "/bin/fvdoc";
  const std::string report = g_tp->Path("peak.txt");
  fvbench::Shell("cd " + fvbench::Quoted(g_tp->Path("")) + " && /usr/bin/time -f %M -o " +
                 fvbench::Quoted(report) + " " + fvbench::Quoted(fvdoc) + " " + args +
                 " >/dev/null");
  return std::stod(ReadHost(report)) / 1024.0;
}

void PeakRows(int64_t frames, const std::string& name) {
  const std::string n = std::to_string(frames);
  const double compile = PeakMegabytes("compile " + name + ".fvs -o PEAK --name " + name);
  const double decompile = PeakMegabytes("decompile PEAK/" + name + ".doc");
  fvbench::ValueRow("fvdoc compile peak memory at " + n + " frames", compile, "MB", 1, 16);
  fvbench::ValueRow("fvdoc decompile peak memory at " + n + " frames", decompile, "MB", 1, 16);
  const double check = PeakMegabytes("check PEAK/" + name + ".doc");
  fvbench::ValueRow("fvdoc check peak memory at " + n + " frames", check, "MB", 1, 16);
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

void Decompile() {
  std::ofstream out(g_tp->Path("again.fvs"), std::ios::binary);
  Fvdoc({"decompile", "OUT/bench.doc"}, out);
}

}  // namespace

int main() {
  g_frames = fvbench::SizeFromEnv("FV_BENCH_SOURCE_FRAMES", g_frames);
  const int64_t big = fvbench::SizeFromEnv("FV_BENCH_SOURCE_BIG_FRAMES", 100000);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeSource(g_frames, "bench.fvs");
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

  const std::string from = g_tp->Path("OUT"), to = g_tp->Path("COPY");
  std::string cp = "cp";
  for (const char* ext : {"doc", "lnk", "loc", "ndx"}) {
    cp += " " + fvbench::Quoted(from + "/bench." + ext);
  }
  cp += " " + fvbench::Quoted(to) + "/";
  const std::string iconv_in = "iconv -f UTF-8 -t CP437 " +
                               fvbench::Quoted(g_tp->Path("bench.fvs")) + " > " +
                               fvbench::Quoted(g_tp->Path("iconv.437"));
  const std::string iconv_out = "iconv -f CP437 -t UTF-8 " +
                                fvbench::Quoted(g_tp->Path("OUT/bench.doc")) + " > " +
                                fvbench::Quoted(g_tp->Path("iconv.utf8"));
  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed(Compile)},
      {fvbench::Timed(Decompile)},
      {fvbench::Timed([&] { fvbench::Shell(cp); }),
       [&] {
         fs::remove_all(to);
         fs::create_directories(to);
       }},
      {fvbench::Timed([&] { fvbench::Shell(iconv_in); })},
      {fvbench::Timed([&] { fvbench::Shell(iconv_out); })},
  });
  fvbench::TimeRow("fvdoc compile vs cp of the files", ms[0], ms[2], 0);
  fvbench::TimeRow("fvdoc decompile vs cp of the files", ms[1], ms[2], 0);
  fvbench::TimeRow("fvdoc compile vs iconv -f UTF-8 -t CP437 of the source", ms[0], ms[3], 2.0);
  fvbench::TimeRow("fvdoc decompile vs iconv -f CP437 -t UTF-8 of the frame file", ms[1], ms[4],
                   2.0);
  PeakRows(g_frames, "bench");
  if (big > 0) {
    MakeSource(big, "big.fvs");
    PeakRows(big, "big");
  }
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
