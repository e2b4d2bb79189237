#include "docstore/state_files.h"

#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::docstore {

namespace {

constexpr size_t kMaxStateLine = 80;

std::string HistoryName(int level) { return "history." + strings::NumberText(level); }
std::string LinksName(int level) { return "links." + strings::NumberText(level); }

void WriteStateFile(const platform::DosFileSystem& fs, const std::string& name,
                    const std::vector<std::string>& entries, int count) {
  platform::DosFile f;
  const int rc = f.Create(fs, name, 1);
  if (rc != 0) throw platform::IoError(rc, name);
  for (int k = 1; k < count; ++k) {
    const size_t i = static_cast<size_t>(k);
    f.WriteLine(i < entries.size() ? std::string_view(entries[i]).substr(0, kMaxStateLine)
                                   : std::string_view());
  }
  f.WriteLine("");  // the next free entry, always empty
  f.Flush();
  f.Close();
}

}  // namespace

void SaveHistory(const platform::DosFileSystem& fs, int level,
                 const std::vector<std::string>& text, const std::vector<std::string>& links,
                 int count) {
  WriteStateFile(fs, HistoryName(level), text, count);
  WriteStateFile(fs, LinksName(level), links, count);
}

int RestoreHistory(const platform::DosFileSystem& fs, int level, std::vector<std::string>& text,
                   std::vector<std::string>& links, int max_entries) {
  const std::string history_name = HistoryName(level);
  const std::string links_name = LinksName(level);
  platform::DosFile history;
  if (history.Open(fs, history_name, platform::OpenMode::kRead, 1) != 0) return 1;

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

}  // namespace fv::docstore
