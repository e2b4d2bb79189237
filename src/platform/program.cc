#include "platform/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/installed_files.h"
#include "platform/ncurses_console.h"
#include "platform/orderly_end.h"
#include "platform/shell_child.h"
#include "platform/system_clock.h"
#include "platform/text_screen.h"

#ifndef FV_VERSION
#define FV_VERSION "0"
#endif

namespace fv::platform {
namespace {

// Signals that end the program: give the terminal back, then end as the signal would.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};

void OnEndingSignal(int sig) {
  if (IsOrderlyEndSignal(sig)) {
    // One end per run: once it has begun (by a signal or a lost terminal) it runs to its end,
    // and later signals are held; RunProgram ends as the first one would.
    if (OrderlyEndRequested()) return;
    if (OrderlyEndAllowed()) {
      RequestOrderlyEnd(sig);
      // The program ends in order at its next key read.
      NcursesConsole::WakeFromSignal();
      return;
    }
  }
  NcursesConsole::EmergencyRestore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Faults: the terminal is given back, and the fault then ends the program as it would have
// (a core dump, or a sanitizer's report): the handler before ours is put back, a fault of
// the code recurs by itself when the handler returns, and a signal sent by kill is sent again.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_crash_before[std::size(kCrashSignals)];

void OnCrash(int sig, siginfo_t* info, void* /*context*/) {
  NcursesConsole::EmergencyRestore();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == sig) sigaction(sig, &g_crash_before[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = OnCrash;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(kCrashSignals[i], &sa, &g_crash_before[i]);
  }
  for (int sig : kEndingSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnEndingSignal;
    // Two signals at once are taken one after the other, never one inside the other.
    sigemptyset(&sa.sa_mask);
    for (int other : kEndingSignals) sigaddset(&sa.sa_mask, other);
    sigaction(sig, &sa, nullptr);
  }
  // A program that calls exit() itself still leaves the terminal usable.
  std::atexit([] { NcursesConsole::EmergencyRestore(); });
}

std::vector<std::string>& EndReports() {
  static std::vector<std::string> reports;
  return reports;
}

void PrintEndReports(const std::string& program) {
  for (const std::string& line : TakeEndReports()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
  }
}

}  // namespace

void ReportAtEnd(std::string line) { EndReports().push_back(std::move(line)); }

std::vector<std::string> TakeEndReports() {
  std::vector<std::string> out;
  out.swap(EndReports());
  return out;
}

int RunProgram(int argc, char** argv, const ProgramInfo& info, const EntryFunction& entry) {
  Args args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!args.empty() && args[0] == "--help") {
    std::cout << "Usage: " << info.usage << "\n"
              << info.summary << "\n\n"
              << "  --help     show this help and exit\n"
              << "  --version  show the version and exit\n"
              << (info.mouse ? "  --no-mouse leave the mouse to the terminal (its own selection)\n"
                             : "")
              << (info.details.empty() ? "" : "\n") << info.details;
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::cout << info.name << " " << FV_VERSION << "\n";
    return 0;
  }

  InstallSignalHandlers();
  TextScreen screen;
  NcursesConsole console;
  console.SetRedrawKey(info.redraw_key);
  TakeEndReports();
  Environment env = Environment::FromProcess();
  DosFileSystem fs(env);
  ShellChildRunner children(env, fs, console, ProgramDirectory());
  SystemClock clock;
  Platform platform{screen, console, env, fs, children, clock, std::cout};
  try {
    int code = 0;
    try {
      code = entry(platform, args);
    } catch (const EndRequested&) {
      // The program did not finish its work itself; it ends as the signal would.
    }
    std::cout.flush();
    if (OrderlyEndRequested()) {
      console.Shutdown();
      const int sig = OrderlyEndSignal();
      std::signal(sig, SIG_DFL);
      std::raise(sig);
      return 128 + sig;
    }
    console.Shutdown(&screen);
    std::cout.flush();
    PrintEndReports(info.name);
    return code;
  } catch (const IoError& e) {
    console.Shutdown();
    std::cout.flush();
    PrintEndReports(info.name);
    // The name may hold any byte: it is shown as the screen shows it, never as control codes.
    std::fprintf(stderr, "%s: run-time error %d (%s) on %s\n", info.name.c_str(), e.code(),
                 DosErrorText(e.code()).c_str(), Cp437ToUtf8(e.file()).c_str());
    return e.code();
  } catch (const std::exception& e) {
    console.Shutdown();
    std::cout.flush();
    PrintEndReports(info.name);
    std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
    return 1;
  } catch (...) {
    console.Shutdown();
    std::fprintf(stderr, "%s: unexpected failure\n", info.name.c_str());
    return 1;
  }
}

}  // namespace fv::platform
