#include "docstore/index_file.h"

#include <algorithm>

#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::docstore {

namespace {

constexpr char kMergeName[] = "doc.idx";
constexpr size_t kMaxIndexLine = 255;

// Writes the sorted new entries merged with the sorted old lines of `old` into `out`.
void Merge(platform::DosFile& old, const std::vector<std::string>& entries,
           platform::DosFile& out) {
  std::string pending;
  bool have_old = old.ReadLine(&pending, kMaxIndexLine);
  size_t next = 0;
  while (have_old && next < entries.size()) {
    // An equal old line stays pending, so both copies are kept.
    if (entries[next] <= pending) {
      out.WriteLine(entries[next++]);
    } else {
      out.WriteLine(pending);
      have_old = old.ReadLine(&pending, kMaxIndexLine);
    }
  }
  while (have_old) {
    out.WriteLine(pending);
    have_old = old.ReadLine(&pending, kMaxIndexLine);
  }
  while (next < entries.size()) out.WriteLine(entries[next++]);
}

// After a failed write the file only needs to go; a second failure on closing says nothing new.
void CloseAfterFailure(platform::DosFile& f) {
  try {
    f.Close();
  } catch (const platform::IoError&) {
  }
}

}  // namespace

int32_t IndexLineFrame(std::string_view line, bool* has_colon) {
  const size_t colon = line.find(':');
  if (has_colon) *has_colon = colon != std::string_view::npos;
  if (colon == std::string_view::npos) return 0;
  return strings::TextToNumber(line.substr(colon + 1));
}

bool IndexLineMatches(std::string_view line, std::string_view search) {
  return line.find(strings::UpperCase(search)) != std::string_view::npos;
}

int WriteIndexFile(const platform::DosFileSystem& fs, std::string_view index_path,
                   std::vector<std::string> entries) {
  // Byte-wise order: std::string compares as unsigned char.
  std::sort(entries.begin(), entries.end());

  platform::DosFile old;
  int rc = old.Open(fs, index_path, platform::OpenMode::kRead, 1);
  if (rc == 0) old.LimitReadsToSize();  // the lines it had when the merge began
  if (rc == platform::dos::kFileNotFound) {
    platform::DosFile out;
    rc = out.Create(fs, index_path, 1);
    if (rc != 0) return rc;
    try {
      for (const auto& e : entries) out.WriteLine(e);
      out.Flush();
      out.Close();
    } catch (const platform::IoError& err) {
      // A half-written first index would hide terms silently; leave none instead.
      CloseAfterFailure(out);
      platform::EraseFile(fs, index_path);
      return err.code();
    }
    return 0;
  }
  if (rc != 0) return rc;

  const std::string merge_path = platform::DosFileSystem::SplitPath(index_path).dir + kMergeName;
  platform::DosFile out;
  rc = out.Create(fs, merge_path, 1);
  if (rc != 0) return rc;
  try {
    Merge(old, entries, out);
    out.Close();
    old.Close();
  } catch (const platform::IoError& err) {
    // Whatever failed, the old index stays and the merge file goes.
    CloseAfterFailure(out);
    CloseAfterFailure(old);
    platform::EraseFile(fs, merge_path);
    return err.code();
  }
  // The merged file takes the index's name in one step, once it is on the disk: there is
  // never a moment without an index, and the old one survives any failure before this point.
  rc = platform::SyncFile(fs, merge_path);
  if (rc == 0) rc = platform::ReplaceFile(fs, merge_path, index_path);
  if (rc != 0) platform::EraseFile(fs, merge_path);
  return rc;
}

}  // namespace fv::docstore
