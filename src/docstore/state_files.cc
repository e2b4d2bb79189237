/*
 * Parks a reader's history in numbered pairs of line files and finds a private folder to hold
 * them. Saving and restoring share one layout, entry k on line k, so a text and its link are
 * matched by line number alone. StateFolder makes its folder lazily: Folder, Fs and ForChild all
 * go through Make, which remembers success in dir_ and failure in failed_. The path from Folder
 * belongs with the file system from Fs, and ForChild and AfterChild bracket one child process.
 */
#include "docstore/state_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::docstore {

const char kReaderChainVariable[] = "FV_READER_CHAIN";

namespace {

constexpr size_t kMaxStateLine = 80;

std::string HistoryName(std::string_view folder, int level) {
  return std::string(folder) + "history." + strings::NumberText(level);
}
std::string LinksName(std::string_view folder, int level) {
  return std::string(folder) + "links." + strings::NumberText(level);
}

void WriteStateFile(const platform::DosFileSystem& fs, const std::string& name,
                    const std::vector<std::string>& entries, int count) {
  platform::DosFile f;
  const int rc = f.Create(fs, name, 1);
  if (rc != 0) throw platform::IoError(rc, name);
  // With count 4 this writes entries 1 to 3, and the empty line after the loop is the fourth, so
  // RestoreHistory reads four lines and returns 4 again.
  for (int k = 1; k < count; ++k) {
    const size_t i = static_cast<size_t>(k);
    // A vector shorter than count gives empty lines, which keeps both files of a pair equally
    // long.
    f.WriteLine(i < entries.size() ? std::string_view(entries[i]).substr(0, kMaxStateLine)
                                   : std::string_view());
  }
  f.WriteLine("");  // the next free entry, always empty
  f.Flush();
  f.Close();
}

// A folder that only this user can enter: no link, ours, mode 0700.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat looks at the path itself, so a symbolic link fails S_ISDIR even when it leads to a
  // folder.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 0777) == 0700;
}

bool IsUsableBase(const std::string& path) {
  struct stat st;
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// mkdtemp makes the folder with mode 0700 under a name nobody can have taken.
std::string MakeUnder(const std::string& base, const char* prefix) {
  std::string name = base;
  if (name.back() != '/') name += '/';
  name += prefix;
  name += "XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return {};
  return std::string(buf.data());
}

}  // namespace

void SaveHistory(const platform::DosFileSystem& fs, std::string_view folder, int level,
                 const std::vector<std::string>& text, const std::vector<std::string>& links,
                 int count) {
  WriteStateFile(fs, HistoryName(folder, level), text, count);
  WriteStateFile(fs, LinksName(folder, level), links, count);
}

int RestoreHistory(const platform::DosFileSystem& fs, std::string_view folder, int level,
                   std::vector<std::string>& text, std::vector<std::string>& links,
                   int max_entries) {
  const std::string history_name = HistoryName(folder, level);
  const std::string links_name = LinksName(folder, level);
  platform::DosFile history;
  if (history.Open(fs, history_name, platform::OpenMode::kRead, 1) != 0) return 1;
  // The files are read as long as they were: an endless line never keeps the return going.
  history.LimitReadsToSize();

  // One slot more than max_entries because index 0 stays unused; a negative limit counts as zero.
  // The vectors only grow here.
  const size_t size = static_cast<size_t>(max_entries < 0 ? 0 : max_entries) + 1;
  if (text.size() < size) text.resize(size);
  if (links.size() < size) links.resize(size);

  int read = 0;
  std::string line;
  while (read < max_entries && history.ReadLine(&line, kMaxStateLine)) {
    text[static_cast<size_t>(++read)] = line;
  }
  history.Close();

  platform::DosFile link_lines;
  if (link_lines.Open(fs, links_name, platform::OpenMode::kRead, 1) == 0) {
    link_lines.LimitReadsToSize();
    // Bounded by the text lines read, so a longer links file cannot write past the vector. Without
    // a links file the texts are still restored.
    for (int k = 1; k <= read && link_lines.ReadLine(&line, kMaxStateLine); ++k) {
      links[static_cast<size_t>(k)] = line;
    }
    link_lines.Close();
  }
  platform::EraseFile(fs, links_name);
  platform::EraseFile(fs, history_name);
  // An empty (damaged) history file still leaves a usable, empty history.
  return read < 1 ? 1 : read;
}

void EraseHistory(const platform::DosFileSystem& fs, std::string_view folder, int level) {
  platform::EraseFile(fs, LinksName(folder, level));
  platform::EraseFile(fs, HistoryName(folder, level));
}

bool StateFolder::Make() {
  if (!dir_.empty()) return true;
  if (failed_) return false;
  const std::optional<std::string> chain = env_.Get(kReaderChainVariable);
  // The inherited value is used only if it passes the check; otherwise, or when no folder can be
  // made in it, the ordinary bases below are tried.
  if (chain && !chain->empty() && IsPrivateFolder(*chain)) {
    dir_ = MakeUnder(*chain, "help.");
  }
  if (dir_.empty()) {
    std::string base;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const std::optional<std::string> value = env_.Get(name);
      if (value && IsUsableBase(*value)) {
        base = *value;
        break;
      }
    }
    if (base.empty()) base = "/tmp";
    dir_ = MakeUnder(base, "folivane-reader.");
  }
  failed_ = dir_.empty();
  return !failed_;
}

// The separator is needed because HistoryName and LinksName simply append the file name.
std::string StateFolder::Folder() { return Make() ? dir_ + "/" : std::string(); }

const platform::DosFileSystem& StateFolder::Fs(const platform::DosFileSystem& current) {
  // Matches the empty path that Folder gives after the same failure.
  if (!Make()) return current;
  host_fs_.ShareHooks(current);
  return host_fs_;
}

void StateFolder::ForChild(bool help_reader) {
  saved_chain_ = env_.Get(kReaderChainVariable).value_or("");
  // Make runs before the variable is overwritten, so it still sees the chain this reader was
  // itself given.
  env_.Set(kReaderChainVariable, help_reader && Make() ? dir_ : std::string());
}

void StateFolder::AfterChild() {
  if (!saved_chain_) return;
  env_.Set(kReaderChainVariable, *saved_chain_);
  // Forgetting the saved value makes a second call do nothing.
  saved_chain_.reset();
}

void StateFolder::Remove() {
  if (dir_.empty()) return;
  std::error_code ec;
  // The error_code form reports a failed removal without throwing a filesystem error, which
  // matters because the destructor comes through here.
  std::filesystem::remove_all(dir_, ec);
  dir_.clear();
}

}  // namespace fv::docstore
