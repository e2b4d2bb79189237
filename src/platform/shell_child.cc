#include "platform/shell_child.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos_error.h"
#include "platform/orderly_end.h"

namespace fv::platform {

namespace {

constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

// The code DOS gives for a program that cannot be started.
int StartErrorFromErrno(int err) {
  // Start failures are sorted here where DOS has its own answer for them; the remaining ones get
  // the general file error mapping.
  switch (err) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
      return dos::kPathNotFound;
    case EACCES:
    case EPERM:
      return dos::kAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return dos::kOutOfMemory;
    case ENOEXEC:
      return 11;  // invalid format
    default:
      return DosErrorFromErrno(err);
  }
}

// A bare program name looked up on PATH as the shell would; empty when not found.
std::string SearchPath(const std::string& name, const std::string& path) {
  size_t start = 0;
  // The test is <= so that an empty last entry still counts: for "/bin:" the second round starts
  // at 5, the length, and looks in the current directory. An empty path gives one such round too.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st;
    // Directories usually carry the execute bit as well, so the access check alone would accept
    // one.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// Splits at blanks and tabs only; quotes have no special meaning, and runs of blanks give no empty
// words.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The pause after a program: `prompt` on a line of its own and one key read from the terminal
// as it comes, without echo. Signals from the keyboard are keys here too, so Ctrl-C ends the
// pause rather than the reader. Type-ahead is dropped first (a program that read only part of
// what was typed must not end the pause unseen), and what is left of a key's escape sequence
// after it, so it does not reach the reader as keys of its own.
void PauseForKey(std::string_view prompt) {
  // Asked to end (SIGTERM, SIGHUP) while the program ran: nobody waits for this pause.
  if (!isatty(STDIN_FILENO) || OrderlyEndRequested()) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The child may have left the output stopped or the line half written.
  std::string text = "\r\n";
  text += prompt;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  unsigned char key = 0;
  ssize_t got = -1;
  // An end asked for during the pause ends it too; the program's next key read ends it in
  // order, and the key the user types next goes to the shell.
  while (!OrderlyEndRequested()) {
    got = read(STDIN_FILENO, &key, 1);
    if (got >= 0 || errno != EINTR) break;
  }
  if (got == 1 && key == 0x1B) {
    // The rest of an escape sequence arrives at once; a lone Esc waits a tenth of a second.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char rest[32];
    while (read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
  }
  const char line_end[] = "\r\n";
  ssize_t ignored = write(STDOUT_FILENO, line_end, 2);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

ShellChildRunner::ShellChildRunner(const Environment& env, const DosFileSystem& fs,
                                   Console& console, std::string program_dir)
    : env_(env), fs_(fs), console_(console), program_dir_(std::move(program_dir)) {}

int ShellChildRunner::Run(std::string_view command_line) { return RunWith(command_line, nullptr); }

int ShellChildRunner::RunAndPause(std::string_view command_line, std::string_view prompt) {
  return RunWith(command_line, &prompt);
}

int ShellChildRunner::RunWith(std::string_view command_line, const std::string_view* prompt) {
  // The child's environment, with the system's own programs found first.
  std::vector<std::string> child_env = env_.ToVector();
  std::string path_value;
  bool have_path = false;
  for (std::string& s : child_env) {
    if (s.compare(0, 5, "PATH=") == 0) {
      if (!program_dir_.empty()) s = "PATH=" + program_dir_ + ":" + s.substr(5);
      path_value = s.substr(5);
      have_path = true;
      break;
    }
  }
  if (!have_path) {
    path_value =
        program_dir_.empty() ? std::string(kDefaultPath) : program_dir_ + ":" + kDefaultPath;
    if (!program_dir_.empty()) child_env.push_back("PATH=" + path_value);
  }

  // The interpreter: COMSPEC, else SHELL, else /bin/sh.
  std::string interpreter;
  std::optional<std::string> comspec = env_.GetIgnoreCase("COMSPEC");
  std::optional<std::string> shell = env_.Get("SHELL");
  if (comspec && !comspec->empty()) {
    const std::string& value = *comspec;
    if (value.front() == '/') {
      interpreter = value;
    } else if (value.find_first_of("\\/:") == std::string::npos) {
      interpreter = SearchPath(value, path_value);
      if (interpreter.empty()) return dos::kFileNotFound;
    } else if (int rc = fs_.ToHost(value, &interpreter); rc != dos::kOk) {
      return rc;
    }
  } else if (shell && !shell->empty()) {
    interpreter = *shell;
    if (interpreter.find('/') == std::string::npos) {
      interpreter = SearchPath(*shell, path_value);
      if (interpreter.empty()) return dos::kFileNotFound;
    }
  } else {
    interpreter = "/bin/sh";
  }

  std::vector<std::string> args{interpreter};
  if (command_line.size() >= 2 && command_line[0] == '/' &&
      (command_line[1] == 'C' || command_line[1] == 'c')) {
    args.push_back("-c");
    args.emplace_back(command_line.substr(2));
  } else {
    for (std::string& word : SplitWords(command_line)) args.push_back(std::move(word));
  }

  // Everything the child needs is built before fork: after it only exec-safe calls happen.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : child_env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return StartErrorFromErrno(errno);

  console_.Suspend();
  std::fflush(nullptr);
  // While the child has the terminal, Ctrl-C and Ctrl-\ are meant for it, not for us.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  int result = dos::kOk;
  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &deflt, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    execve(argv[0], argv.data(), envp.data());
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    result = StartErrorFromErrno(errno);
  } else {
    int err = 0;
    ssize_t got;
    do {
      got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof err)) result = StartErrorFromErrno(err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal (Ctrl-C among them) pauses too: what it printed so far is
    // still worth reading. One that never started has its error shown by the caller.
    if (prompt != nullptr && result == dos::kOk) PauseForKey(*prompt);
  }
  close(report[0]);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  console_.Resume();
  return result;
}

}  // namespace fv::platform
