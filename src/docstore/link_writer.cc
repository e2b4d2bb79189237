#include "docstore/link_writer.h"

#include <algorithm>
#include <set>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "platform/dos_file.h"

namespace fv::docstore {

namespace {

using platform::DosFile;
using platform::DosFileSystem;
using platform::IoError;

constexpr char kHashLine[] = "#";

// The characters before the first "@": WriteLinkGroups starts a group where they change.
std::string_view FrameText(std::string_view line) { return line.substr(0, line.find('@')); }

DosFile OpenForReading(const DosFileSystem& fs, std::string_view path) {
  DosFile f;
  if (const int rc = f.Open(fs, path, platform::OpenMode::kRead, 1); rc != 0) {
    throw IoError(rc, std::string(path));
  }
  return f;
}

// Data written is on the disk before the file takes another's name: a power loss after
// the replace must not find an empty or half file under the link file's name.
void SyncOrThrow(const DosFileSystem& fs, std::string_view path) {
  if (const int rc = platform::SyncFile(fs, path); rc != 0) throw IoError(rc, std::string(path));
}

void EraseIfPresent(const DosFileSystem& fs, std::string_view path) {
  if (platform::FileExists(fs, path)) platform::EraseFile(fs, path);
}

void Replace(const DosFileSystem& fs, std::string_view from, std::string_view to) {
  if (const int rc = platform::ReplaceFile(fs, from, to); rc != 0) {
    throw IoError(rc, std::string(to));
  }
}

// Creates `path`, lets `write` fill it, then flushes, syncs and closes it. On any IoError
// the half-written file is removed before the error goes on.
template <typename F>
auto WriteWhole(const DosFileSystem& fs, std::string_view path, F&& write) {
  DosFile out;
  if (const int rc = out.Create(fs, path, 1); rc != 0) throw IoError(rc, std::string(path));
  try {
    auto result = write(out);
    out.Close();
    SyncOrThrow(fs, path);
    return result;
  } catch (const IoError&) {
    try {
      out.Close();
    } catch (const IoError&) {
      // The file goes anyway; the first failure is the one to report.
    }
    platform::EraseFile(fs, path);
    throw;
  }
}

// One group of an old link file: the lines after a "#" line up to the next one.
struct OldGroup {
  int32_t frame = 0;
  std::vector<std::string> lines;
};

// Reads an old link file group by group. Lines before its first "#" (a damaged file) form
// a group of their own, so that nothing of it is lost.
class OldGroups {
 public:
  explicit OldGroups(DosFile& f) : reader_(f) { have_line_ = reader_.Next(&line_); }
  bool Next(OldGroup* group) {
    while (have_line_) {
      group->lines.clear();
      if (line_ == kHashLine) have_line_ = reader_.Next(&line_);
      while (have_line_ && line_ != kHashLine) {
        group->lines.push_back(line_);
        have_line_ = reader_.Next(&line_);
      }
      if (group->lines.empty()) continue;  // an empty group names no frame
      group->frame = SourceFrame(group->lines.front());
      return true;
    }
    return false;
  }

 private:
  LinkLineReader reader_;
  std::string line_;
  bool have_line_ = false;
};

// Writes groups behind the file's first "#" line, each further one introduced by "#".
class GroupWriter {
 public:
  explicit GroupWriter(DosFile& out) : out_(out) { out_.WriteLine(kHashLine); }
  template <typename It>
  void Group(It begin, It end) {
    if (begin == end) return;
    if (!first_) out_.WriteLine(kHashLine);
    first_ = false;
    for (It it = begin; it != end; ++it) out_.WriteLine(*it);
  }

 private:
  DosFile& out_;
  bool first_ = true;
};

}  // namespace

std::string MergeFilePath(const CatalogueEntry& e) { return e.directory + e.base_name + ".MRG"; }
std::string DeletionFilePath(const CatalogueEntry& e) { return e.directory + "d.lnk"; }
std::string NewLocationFilePath(const CatalogueEntry& e) {
  return e.directory + e.base_name + ".NLO";
}

void WriteLinkGroups(const DosFileSystem& fs, std::string_view out_path,
                     const std::vector<std::string>& sorted_lines) {
  WriteWhole(fs, out_path, [&](DosFile& out) {
    out.WriteLine(kHashLine);
    for (size_t i = 0; i < sorted_lines.size(); ++i) {
      if (i > 0 && FrameText(sorted_lines[i]) != FrameText(sorted_lines[i - 1])) {
        out.WriteLine(kHashLine);
      }
      out.WriteLine(sorted_lines[i]);
    }
    return 0;
  });
}

void WriteMergedLinks(const DosFileSystem& fs, std::string_view old_path, std::string_view out_path,
                      const std::vector<std::string>& sorted_lines) {
  DosFile old = OpenForReading(fs, old_path);
  // The session's lines by frame, in their sorted order.
  struct Span {
    int32_t frame;
    size_t begin, end;
  };
  std::vector<Span> spans;
  std::set<int32_t> session_frames;
  for (size_t i = 0; i < sorted_lines.size(); ++i) {
    const int32_t f = SourceFrame(sorted_lines[i]);
    if (spans.empty() || spans.back().frame != f) spans.push_back({f, i, i});
    spans.back().end = i + 1;
    session_frames.insert(f);
  }
  WriteWhole(fs, out_path, [&](DosFile& out) {
    GroupWriter groups(out);
    const auto session_group = [&](const Span& s) {
      groups.Group(sorted_lines.begin() + static_cast<std::ptrdiff_t>(s.begin),
                   sorted_lines.begin() + static_cast<std::ptrdiff_t>(s.end));
    };
    size_t next = 0;
    OldGroups old_groups(old);
    OldGroup g;
    while (old_groups.Next(&g)) {
      // The session took all of such a frame's old lines when it changed them.
      if (session_frames.count(g.frame) != 0) continue;
      while (next < spans.size() && spans[next].frame < g.frame) session_group(spans[next++]);
      groups.Group(g.lines.begin(), g.lines.end());
    }
    while (next < spans.size()) session_group(spans[next++]);
    return 0;
  });
  old.Close();
}

DeletionResult WriteLinksWithoutDeleted(const DosFileSystem& fs, std::string_view in_path,
                                        std::string_view out_path,
                                        const std::vector<std::string>& deleted) {
  DosFile in = OpenForReading(fs, in_path);
  LinkLineReader reader(in);
  std::string line;
  if (!reader.Next(&line) || line != kHashLine) {
    in.Close();
    return DeletionResult::kNotALinkFile;
  }
  const std::set<std::string> gone(deleted.begin(), deleted.end());
  WriteWhole(fs, out_path, [&](DosFile& out) {
    out.WriteLine(kHashLine);
    std::string last_written = kHashLine;
    bool wrote_line = false;
    int32_t last_frame = 0;
    while (reader.Next(&line)) {
      if (line == kHashLine) continue;
      if (gone.count(line) != 0 || line == last_written) continue;
      const int32_t f = SourceFrame(line);
      if (wrote_line && f > last_frame) out.WriteLine(kHashLine);
      out.WriteLine(line);
      last_written = line;
      last_frame = f;
      wrote_line = true;
    }
    return 0;
  });
  in.Close();
  return DeletionResult::kApplied;
}

void WriteRebuiltLocations(const DosFileSystem& fs, std::string_view link_path,
                           std::string_view location_path, std::string_view out_path,
                           const std::vector<int32_t>& cleared_frames) {
  DosFile in = OpenForReading(fs, location_path);
  std::string bytes(static_cast<size_t>(in.ByteSize()), '\0');
  if (in.ReadBytes(bytes.data(), bytes.size()) != bytes.size()) {
    throw IoError(platform::dos::kDiskReadError, std::string(location_path));
  }
  in.Close();
  for (const int32_t f : cleared_frames) {
    if (f >= 0 && 4 * static_cast<size_t>(f) + 4 <= bytes.size()) {
      EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * static_cast<size_t>(f), 0);
    }
  }
  WriteWhole(fs, out_path, [&](DosFile& out) {
    out.WriteBytes(bytes.data(), bytes.size());
    out.Close();
    RebuildLocationFile(fs, link_path, out_path);
    return 0;
  });
}

void WriteLinkFile(const DosFileSystem& fs, std::string_view link_path, std::string_view temp_path,
                   const std::vector<std::string>& sorted_lines) {
  WriteLinkGroups(fs, temp_path, sorted_lines);
  try {
    Replace(fs, temp_path, link_path);
  } catch (const IoError&) {
    platform::EraseFile(fs, temp_path);
    throw;
  }
}

void MergeLinkFile(const DosFileSystem& fs, std::string_view link_path, std::string_view merge_path,
                   const std::vector<std::string>& sorted_lines) {
  WriteMergedLinks(fs, link_path, merge_path, sorted_lines);
  try {
    Replace(fs, merge_path, link_path);
  } catch (const IoError&) {
    platform::EraseFile(fs, merge_path);
    throw;
  }
}

DeletionResult ApplyLinkDeletions(const DosFileSystem& fs, std::string_view link_path,
                                  std::string_view temp_path,
                                  const std::vector<std::string>& deleted) {
  if (WriteLinksWithoutDeleted(fs, link_path, temp_path, deleted) ==
      DeletionResult::kNotALinkFile) {
    return DeletionResult::kNotALinkFile;
  }
  try {
    Replace(fs, temp_path, link_path);
  } catch (const IoError&) {
    platform::EraseFile(fs, temp_path);
    throw;
  }
  return DeletionResult::kApplied;
}

void WriteEmptyLinkFile(const DosFileSystem& fs, std::string_view link_path,
                        std::string_view temp_path) {
  WriteWhole(fs, temp_path, [](DosFile& out) {
    out.WriteLine("0");
    return 0;
  });
  try {
    Replace(fs, temp_path, link_path);
  } catch (const IoError&) {
    platform::EraseFile(fs, temp_path);
    throw;
  }
}

DeletionResult RewriteLinkFiles(const DosFileSystem& fs, const CatalogueEntry& e,
                                const LinkSessionEnd& session) {
  const std::string link = LinkFilePath(e), location = LocationFilePath(e);
  const std::string merge = MergeFilePath(e), deletion = DeletionFilePath(e),
                    new_location = NewLocationFilePath(e);
  // The new location file goes before the merge file: ".NLO" alone means "link file
  // replaced", which must never be true of a leftover of this rewrite's first steps.
  const auto discard = [&] {
    EraseIfPresent(fs, new_location);
    EraseIfPresent(fs, deletion);
    EraseIfPresent(fs, merge);
  };
  DeletionResult result = DeletionResult::kApplied;
  try {
    fs.Step("clear temporary files");
    discard();
    if (session.merge) {
      fs.Step("write MRG");
      WriteMergedLinks(fs, link, merge, session.lines);
    } else {
      fs.Step("write MRG");
      WriteLinkGroups(fs, merge, session.lines);
    }
    if (!session.deleted.empty()) {
      fs.Step("write d.lnk");
      result = WriteLinksWithoutDeleted(fs, merge, deletion, session.deleted);
      if (result == DeletionResult::kApplied) {
        fs.Step("replace MRG by d.lnk");
        Replace(fs, deletion, merge);
      }
    }
    fs.Step("write NLO");
    WriteRebuiltLocations(fs, merge, location, new_location, session.taken_frames);
    fs.Step("replace LNK");
    Replace(fs, merge, link);
  } catch (const IoError&) {
    discard();
    throw;
  }
  // From here the new link file is in effect; a failure leaves ".NLO" for the next start.
  fs.Step("replace LOC");
  Replace(fs, new_location, location);
  return result;
}

void RecoverLinkFiles(const DosFileSystem& fs, const CatalogueEntry& e) {
  const std::string merge = MergeFilePath(e), new_location = NewLocationFilePath(e);
  if (platform::FileExists(fs, merge)) {
    // The rewrite stopped before the link file was replaced: the old pair stands.
    if (platform::FileExists(fs, new_location)) {
      fs.Step("recover: remove NLO");
      platform::EraseFile(fs, new_location);
    }
    fs.Step("recover: remove MRG");
    platform::EraseFile(fs, merge);
    EraseIfPresent(fs, DeletionFilePath(e));
    return;
  }
  if (platform::FileExists(fs, new_location)) {
    fs.Step("recover: replace LOC");
    Replace(fs, new_location, LocationFilePath(e));
  }
}

}  // namespace fv::docstore
