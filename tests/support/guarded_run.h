// Runs a scenario in a child process with an alarm, so that a program that reads for ever
// fails its test instead of hanging the whole run.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fv::testing {

// `body` runs in a child and returns what went wrong ("" when all went well); the answer
// comes back here, or a note that the child was killed (by the alarm after `seconds`) or
// ended otherwise.
inline std::string RunGuarded(const std::function<std::string()>& body, unsigned seconds = 10) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no child";
  if (pid == 0) {
    close(fds[0]);
    alarm(seconds);
    std::string answer;
    try {
      answer = body();
    } catch (const std::exception& e) {
      answer = std::string("an exception escaped: ") + e.what();
    }
    const char* at = answer.data();
    size_t left = answer.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string answer;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    return "the child was killed by signal " + std::to_string(WTERMSIG(status)) + answer;
  }
  return answer;
}

// The files no reader may read for ever, each made at a host path: a link to /dev/zero and
// a pipe.
struct HostileFileKind {
  const char* kind;
  std::function<bool(const std::string&)> make;  // false when it could not be made
};
inline std::vector<HostileFileKind> HostileFileKinds() {
  return {
      {"a link to /dev/zero",
       [](const std::string& p) {
         std::error_code ec;
         std::filesystem::create_symlink("/dev/zero", p, ec);
         return !ec;
       }},
      {"a pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
  };
}

}  // namespace fv::testing
