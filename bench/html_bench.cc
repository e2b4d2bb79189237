// The site against the source, run by turns in one run:
//   fvdoc html of a 20,000-frame document   vs  fvdoc decompile of it (goal: at most 2x)
// and the peak memory of the fvdoc program writing the site of a document of a tenth of the
// size and of the whole size, which should be the same: the site is written a frame at a time.
// Every frame has 18 lines of text, a text link each way and a program link; every tenth an
// index term. FV_BENCH_SOURCE_FRAMES sets the number of frames.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::unique_ptr<fv::testing::TestPlatform> g_tp;

void MakeSource(const std::string& name, int64_t frames) {
  std::ofstream text(g_tp->Path(name + ".fvs"), std::ios::binary);
  text << "@description Bench\n";
  for (int64_t k = 1; k <= frames; ++k) {
    const int64_t next = k == frames ? 1 : k + 1, prev = k == 1 ? frames : k - 1;
    text << "@frame " << k << "\n";
    for (int j = 1; j <= 18; ++j) {
      text << "Frame " << k << ", line " << j << " of the <document>, with some ordinary text\n";
    }
    text << "{Next page|" << next << "}   {Previous page|" << prev << "}  {Date|!date}\n\n";
    if (k % 10 == 0) text << "@index TERM " << k << "\n";
  }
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

// The peak resident memory in KiB of one run of the built fvdoc program.
long PeakKib(const std::vector<std::string>& args) {
  const std::string program = fvbench::ProgramFolder() + "/bin/fvdoc";
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program.c_str());
    std::exit(1);
  }
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  const int64_t frames = fvbench::SizeFromEnv("FV_BENCH_SOURCE_FRAMES", 20000, 10);
  g_tp = std::make_unique<fv::testing::TestPlatform>();
  MakeSource("small", frames / 10);
  MakeSource("bench", frames);
  // The programs run first, while this process is small: a forked child starts with as much
  // resident memory as its parent has.
  if (chdir(g_tp->dir().c_str()) != 0) return 1;
  PeakKib({"compile", "small.fvs", "-o", "OUT"});
  PeakKib({"compile", "bench.fvs", "-o", "OUT"});
  const long small = PeakKib({"html", "-o", "SMALLSITE", "OUT/small.doc"});
  const long large = PeakKib({"html", "-o", "LARGESITE", "OUT/bench.doc"});
  const long decompile = PeakKib({"decompile", "OUT/bench.doc"});

  const std::vector<double> ms = fvbench::Alternate({
      {fvbench::Timed([] {
        std::ostringstream out;
        Fvdoc({"html", "-o", "SITE", "OUT/bench.doc"}, out);
      })},
      {fvbench::Timed([] {
        std::ofstream out(g_tp->Path("again.fvs"), std::ios::binary);
        Fvdoc({"decompile", "OUT/bench.doc"}, out);
      })},
  });
  std::printf("document: %lld frames; page %ju bytes\n", static_cast<long long>(frames),
              std::filesystem::file_size(g_tp->Path("SITE/bench.html")));
  fvbench::TimeRow("fvdoc html vs fvdoc decompile, " + std::to_string(frames) + " frames", ms[0],
                   ms[1], 2);
  fvbench::ValueRow("fvdoc html peak memory, " + std::to_string(frames / 10) + " frames",
                    static_cast<double>(small) / 1024.0, "MiB", 1, 16);
  fvbench::ValueRow("fvdoc html peak memory, " + std::to_string(frames) + " frames",
                    static_cast<double>(large) / 1024.0, "MiB", 1,
                    static_cast<double>(small) / 1024.0 + 1.0);
  std::printf("(fvdoc decompile of the %lld frames: peak %.1f MiB)\n",
              static_cast<long long>(frames), static_cast<double>(decompile) / 1024.0);
  g_tp.reset();
  fvbench::PrintTable();
  return 0;
}
