// The reader's state files "history.N" and "links.N", which park a history while a
// document link is followed, and the private folder they are kept in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/environment.h"

namespace fv::docstore {

// `text` and `links` hold the entries 1 .. count-1 at indexes 1 .. count-1 (index 0 unused);
// count is the next free entry, so count lines are written to each file, the last empty.
// `folder` is where the pair lives: empty for the current directory, else a path ending
// with a separator.
void SaveHistory(const platform::DosFileSystem& fs, std::string_view folder, int level,
                 const std::vector<std::string>& text, const std::vector<std::string>& links,
                 int count);
// Reads the pair of `level` into indexes 1 .. (at most max_entries) and deletes both files
// (links first). Returns the new count (lines read), or 1 when there is no history file.
int RestoreHistory(const platform::DosFileSystem& fs, std::string_view folder, int level,
                   std::vector<std::string>& text, std::vector<std::string>& links,
                   int max_entries);
// Deletes the pair of `level` (links first), whether or not it exists.
void EraseHistory(const platform::DosFileSystem& fs, std::string_view folder, int level);

// The same in the current directory.
inline void SaveHistory(const platform::DosFileSystem& fs, int level,
                        const std::vector<std::string>& text, const std::vector<std::string>& links,
                        int count) {
  SaveHistory(fs, "", level, text, links, count);
}
inline int RestoreHistory(const platform::DosFileSystem& fs, int level,
                          std::vector<std::string>& text, std::vector<std::string>& links,
                          int max_entries) {
  return RestoreHistory(fs, "", level, text, links, max_entries);
}

// The environment variable that hands a reader's folder to the help reader it starts.
extern const char kReaderChainVariable[];  // "FV_READER_CHAIN"

// Where one reader keeps its state files: a folder of its own, mode 0700, under
// XDG_RUNTIME_DIR (else TMPDIR, else /tmp), so that two readers of one installation never
// share a pair and a read-only installation still follows document links. The folder is
// made when first needed. A help reader started by a reader makes its folder inside that
// reader's (named by kReaderChainVariable), so the first reader of the chain removes them
// all when it ends; any other child of a reader starts a chain of its own. When no private
// folder can be made the files go to the current directory, as they always did.
class StateFolder {
 public:
  // `env` is the reader's environment; it is read when the folder is made and changed
  // around child processes (ForChild).
  explicit StateFolder(platform::Environment& env) : env_(env) {}
  ~StateFolder() { Remove(); }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  // The folder for SaveHistory and friends ("" for the current directory), made on first
  // use, and the file system that reaches it (the host's own, or `current`).
  std::string Folder();
  const platform::DosFileSystem& Fs(const platform::DosFileSystem& current);
  // The host path of the folder, empty while it is not made (tests, messages).
  const std::string& host_path() const { return dir_; }

  // Before a child process: a help reader joins this reader's chain, any other child
  // starts its own. After the child, the environment is put back.
  void ForChild(bool help_reader);
  void AfterChild();

  // Removes the folder and everything in it (nested help readers' leftovers too).
  void Remove();

 private:
  bool Make();

  platform::Environment& env_;
  platform::Environment no_drives_;  // host paths as they are
  platform::DosFileSystem host_fs_{no_drives_};
  std::string dir_;  // host path of this reader's folder, empty until made
  bool failed_ = false;
  std::optional<std::string> saved_chain_;
};

}  // namespace fv::docstore
