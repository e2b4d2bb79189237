// Writing a compiled document with the document store's own writers, so that its files are
// exactly what the editor and the converter write.
#include <algorithm>
#include <cctype>

#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "source/source.h"

namespace fv::source {

namespace {

// A temporary name beside each file; it takes the file's name once everything is written.
std::string Temp(const std::string& path) { return path + "~"; }

// Turns a nonzero return code into the IoError that WriteCompiled's handler catches, naming the
// file concerned. Zero is success.
void Check(int rc, const std::string& path) {
  if (rc != 0) throw platform::IoError(rc, path);
}

// Writes raw file contents byte for byte, with no "#" lines or records added. Only Create reports
// through a return code here, so only it goes through Check.
void WriteBytes(const platform::DosFileSystem& fs, const std::string& path,
                const std::string& bytes) {
  platform::DosFile f;
  Check(f.Create(fs, path), path);
  f.WriteBytes(bytes.data(), bytes.size());
  f.Flush();
  f.Close();
}

}  // namespace

// The extensions follow the case of the base name: "guide" gives "guide.doc", while "GUIDE" and
// "Guide" give ".DOC". A name without letters, such as "123", holds no upper-case character and so
// counts as lower. `dir` is joined as it stands and must bring its own trailing separator.
DocumentFiles FilesFor(std::string_view dir, std::string_view base_name) {
  const bool lower = std::none_of(base_name.begin(), base_name.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c));
  });
  const std::string stem = std::string(dir) + std::string(base_name);
  auto ext = [&](const char* upper) {
    std::string e = upper;
    if (lower) {
      for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return stem + e;
  };
  return {ext(".DOC"), ext(".LNK"), ext(".LOC"), ext(".NDX")};
}

// The frame file keeps the path it was given, whatever its extension. The side files sit beside it
// under the same name, with upper-case extensions.
DocumentFiles FilesOfFrameFile(const platform::DosFileSystem& /*fs*/, std::string_view frame_path) {
  const platform::PathParts parts = platform::DosFileSystem::SplitPath(frame_path);
  const std::string stem = parts.dir + parts.name;
  return {std::string(frame_path), stem + ".LNK", stem + ".LOC", stem + ".NDX"};
}

void WriteCompiled(const platform::DosFileSystem& fs, const CompiledDocument& doc,
                   const DocumentFiles& files, bool frame_file) {
  const std::string frames_tmp = Temp(files.frame), link_tmp = Temp(files.link),
                    location_tmp = Temp(files.location), index_tmp = Temp(files.index);
  const bool has_index = doc.raw_index_file.has_value() || !doc.index_lines.empty();
  try {
    if (frame_file) {
      docstore::FrameFile frames;
      Check(frames.Create(fs, frames_tmp), frames_tmp);
      if (!(doc.header == docstore::HeaderFrame())) frames.Write(0, doc.header);
      // Record 0 is the header's, so frame n goes to record n and comes from frames[n - 1].
      for (size_t n = 1; n <= doc.frames.size(); ++n) {
        frames.Write(static_cast<int32_t>(n), doc.frames[n - 1]);
      }
      frames.Close();
    }

    // Raw bytes take precedence over definition lines. A document without lines gets the empty
    // link file, unless hash_when_empty sends it to WriteLinkGroups with no lines.
    if (doc.raw_link_file) {
      WriteBytes(fs, link_tmp, *doc.raw_link_file);
    } else if (doc.link_lines.empty() && !doc.hash_when_empty) {
      docstore::WriteEmptyLinkFile(fs, link_tmp, Temp(link_tmp));
    } else {
      docstore::WriteLinkGroups(fs, link_tmp, doc.link_lines);
    }

    docstore::LocationFile locations;
    Check(locations.Create(fs, location_tmp), location_tmp);
    if (doc.raw_locations) {
      for (const int32_t v : *doc.raw_locations) locations.Append(v);
      locations.Close();
    } else {
      // One zero record for each frame and one for the header: 3 frames give 4 records.
      // RebuildLocationFile then fills them from the link file, which must therefore be complete
      // by now. A group directly after the opening "#" line starts at byte 3, and that is its
      // frame's record.
      for (size_t n = 0; n <= doc.frames.size(); ++n) locations.Append(0);
      locations.Close();
      docstore::RebuildLocationFile(fs, link_tmp, location_tmp);
    }

    // Clears a temporary index left by an interrupted run, even when this document has no index to
    // write.
    platform::EraseFile(fs, index_tmp);
    if (doc.raw_index_file) {
      WriteBytes(fs, index_tmp, *doc.raw_index_file);
    } else if (!doc.index_lines.empty()) {
      Check(docstore::WriteIndexFile(fs, index_tmp, doc.index_lines), index_tmp);
    }

    if (frame_file) Check(platform::ReplaceFile(fs, frames_tmp, files.frame), files.frame);
    Check(platform::ReplaceFile(fs, link_tmp, files.link), files.link);
    Check(platform::ReplaceFile(fs, location_tmp, files.location), files.location);
    if (has_index) {
      Check(platform::ReplaceFile(fs, index_tmp, files.index), files.index);
    } else {
      // A stale index of an earlier compile would name frames this document may not have.
      platform::EraseFile(fs, files.index);
    }
  } catch (const platform::IoError&) {
    // Some of these names may not exist, or may already have been renamed. The results of erasing
    // are ignored, so the caller gets the original error.
    for (const std::string* p : {&frames_tmp, &link_tmp, &location_tmp, &index_tmp}) {
      platform::EraseFile(fs, *p);
    }
    throw;
  }
}

struct StreamedWriter::State {
  // Held by reference, so the file system must outlive the writer; the file names are copied.
  const platform::DosFileSystem& fs;
  const DocumentFiles files;
  std::string frames_tmp, link_tmp, location_tmp, index_tmp;
  docstore::FrameFile frames;
  platform::DosFile links;
  std::string previous_line;  // the last definition line written, for the groups' "#" lines
  bool any_line = false, begun = false, done = false;

  State(const platform::DosFileSystem& f, const DocumentFiles& d)
      : fs(f),
        files(d),
        frames_tmp(Temp(d.frame)),
        link_tmp(Temp(d.link)),
        location_tmp(Temp(d.location)),
        index_tmp(Temp(d.index)) {}
};

// Only works out the names; no file is touched until Begin.
StreamedWriter::StreamedWriter(const platform::DosFileSystem& fs, const DocumentFiles& files)
    : s_(std::make_unique<State>(fs, files)) {}

// Abandons an unfinished document: both files are closed, then all four temporary files erased.
// Close errors are swallowed because a destructor must not throw.
StreamedWriter::~StreamedWriter() {
  if (!s_->begun || s_->done) return;
  try {
    s_->frames.Close();
  } catch (const platform::IoError&) {
  }
  try {
    s_->links.Close();
  } catch (const platform::IoError&) {
  }
  for (const std::string* p : {&s_->frames_tmp, &s_->link_tmp, &s_->location_tmp, &s_->index_tmp}) {
    platform::EraseFile(s_->fs, *p);
  }
}

void StreamedWriter::Begin() {
  // Set before the first Create, so that the destructor also cleans up when Begin fails halfway.
  s_->begun = true;
  Check(s_->frames.Create(s_->fs, s_->frames_tmp), s_->frames_tmp);
  Check(s_->links.Create(s_->fs, s_->link_tmp, 1), s_->link_tmp);
  s_->links.WriteLine("#");
}

// The lines as WriteLinkGroups writes them: a "#" line before the first and wherever the
// characters before the "@" change.
void StreamedWriter::Frame(int32_t number, const docstore::FrameRecord& record,
                           const std::vector<std::string>& group) {
  s_->frames.Write(number, record);
  // A line without "@" is compared whole, since find then gives npos.
  auto frame_text = [](std::string_view l) { return l.substr(0, l.find('@')); };
  for (const std::string& l : group) {
    // previous_line lasts from call to call, so a change of frame is seen across calls: "3@a",
    // "3@b", "5@c" get a "#" only before "5@c". The first line needs none, as Begin has written
    // it.
    if (s_->any_line && frame_text(l) != frame_text(s_->previous_line)) s_->links.WriteLine("#");
    s_->links.WriteLine(l);
    s_->previous_line = l;
    s_->any_line = true;
  }
}

// Must follow Begin and the last Frame call. Of `doc` it uses only the header, hash_when_empty and
// the index lines; the frames and links have already been streamed.
void StreamedWriter::Finish(const CompiledDocument& doc, int32_t frame_count) {
  State& s = *s_;
  if (!(doc.header == docstore::HeaderFrame())) s.frames.Write(0, doc.header);
  s.frames.Close();
  s.links.Close();
  // Without any line the file holds just Begin's "#", which is right only for hash_when_empty;
  // otherwise it is replaced by the empty form.
  if (!s.any_line && !doc.hash_when_empty) {
    platform::EraseFile(s.fs, s.link_tmp);
    docstore::WriteEmptyLinkFile(s.fs, s.link_tmp, Temp(s.link_tmp));
  } else {
    Check(platform::SyncFile(s.fs, s.link_tmp), s.link_tmp);
  }
  docstore::LocationFile locations;
  Check(locations.Create(s.fs, s.location_tmp), s.location_tmp);
  for (int32_t n = 0; n <= frame_count; ++n) locations.Append(0);
  locations.Close();
  docstore::RebuildLocationFile(s.fs, s.link_tmp, s.location_tmp);

  platform::EraseFile(s.fs, s.index_tmp);
  if (!doc.index_lines.empty()) {
    Check(docstore::WriteIndexFile(s.fs, s.index_tmp, doc.index_lines), s.index_tmp);
  }
  Check(platform::ReplaceFile(s.fs, s.frames_tmp, s.files.frame), s.files.frame);
  Check(platform::ReplaceFile(s.fs, s.link_tmp, s.files.link), s.files.link);
  Check(platform::ReplaceFile(s.fs, s.location_tmp, s.files.location), s.files.location);
  if (!doc.index_lines.empty()) {
    Check(platform::ReplaceFile(s.fs, s.index_tmp, s.files.index), s.files.index);
  } else {
    platform::EraseFile(s.fs, s.files.index);
  }
  // Set only after the last replacement, so an exception anywhere above leaves the temporary files
  // to the destructor.
  s.done = true;
}

}  // namespace fv::source
