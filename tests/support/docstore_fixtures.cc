/*
 * Builds document-store files as byte strings from encoded records and writes them into a
 * TestPlatform's folder. WriteDocument writes the frame, link and location files and, if there are
 * terms, the index, then has the location file computed from the link file. It does not touch the
 * catalogue: a test that needs the document listed passes the returned entry to WriteCatalogue.
 */
#include "support/docstore_fixtures.h"

#include <filesystem>
#include <stdexcept>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"

namespace fv::testing {

namespace {

// The length is given because a record may hold zero bytes, which would end a C string early.
std::string Bytes(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

docstore::CatalogueEntry MakeEntry(std::string_view description, std::string_view directory,
                                   std::string_view base_name, int32_t start_frame) {
  docstore::CatalogueEntry e;
  e.description = description;
  e.directory = directory;
  e.base_name = base_name;
  e.frame_file = std::string(base_name) + ".DOC";
  e.start_frame = start_frame;
  return e;
}

void WriteCatalogue(TestPlatform& tp, const std::vector<docstore::CatalogueEntry>& entries) {
  std::string bytes;
  const auto header = docstore::EncodeEntry(docstore::CatalogueHeader());
  bytes += Bytes(header.data(), header.size());
  for (const auto& e : entries) {
    const auto r = docstore::EncodeEntry(e);
    bytes += Bytes(r.data(), r.size());
  }
  tp.WriteFile(docstore::kCatalogueName, bytes);
}

std::string TextLinkMarkup(std::string_view text) { return "\x11" + std::string(text) + "\x10"; }
std::string ProgramLinkMarkup(std::string_view text) { return "\xAE" + std::string(text) + "\xAF"; }
std::string DocumentLinkMarkup(std::string_view description) {
  return "\xF0" + std::string(description) + "\xF0";
}

// The map gives the groups in rising frame order. Empty groups are skipped, so a map with nothing
// but empty groups also gives "0" CR LF.
std::string LinkFileBytes(const std::map<int32_t, std::vector<std::string>>& groups) {
  std::string out;
  for (const auto& [frame, lines] : groups) {
    if (lines.empty()) continue;
    out += "#\r\n";
    for (const auto& l : lines) out += l + "\r\n";
  }
  return out.empty() ? "0\r\n" : out;
}

// "C:\DOCS\" loses its drive, then its backslashes turn into slashes and the leading one goes,
// which leaves "DOCS/". Only drive C is removed.
std::string HostRelativeDir(std::string_view dos_directory) {
  std::string d(dos_directory);
  if (d.size() >= 2 && (d[1] == ':') && (d[0] == 'C' || d[0] == 'c')) d.erase(0, 2);
  for (char& c : d) {
    if (c == '\\') c = '/';
  }
  while (!d.empty() && d.front() == '/') d.erase(0, 1);
  return d;
}

docstore::CatalogueEntry WriteDocument(TestPlatform& tp, const FixtureDocument& doc,
                                       std::string_view description, int32_t start_frame) {
  const std::string rel = HostRelativeDir(doc.directory);
  if (!rel.empty()) std::filesystem::create_directories(tp.Path(rel));
  const std::string host_prefix = rel.empty() || rel.back() == '/' ? rel : rel + "/";
  const std::string base = host_prefix + doc.base_name;

  const auto last = static_cast<int32_t>(doc.frames.size());
  std::string frames;
  const auto header = docstore::EncodeFrame(docstore::HeaderFrame());
  frames += Bytes(header.data(), header.size());
  for (int32_t n = 1; n <= last; ++n) {
    const FixtureFrame& src = doc.frames[static_cast<size_t>(n - 1)];
    // A frame record has room for kFrameLines lines, so the copy below would write past them
    // without this check.
    if (src.lines.size() > docstore::kFrameLines) throw std::invalid_argument("too many lines");
    docstore::FrameRecord f;
    for (size_t k = 0; k < src.lines.size(); ++k) f.lines[k] = src.lines[k];
    // A count of 0 or more is stored as given, even when it does not fit the lines.
    f.line_count = src.line_count >= 0
                       ? src.line_count
                       : static_cast<int16_t>(src.lines.empty() ? 1 : src.lines.size());
    // With three frames, frame 1 goes back to 3 and frame 3 goes on to 1. A single frame points to
    // itself both ways.
    f.prev_frame = n == 1 ? last : n - 1;
    f.next_frame = n == last ? 1 : n + 1;
    const auto r = docstore::EncodeFrame(f);
    frames += Bytes(r.data(), r.size());
  }
  tp.WriteFile(base + ".DOC", frames);
  tp.WriteFile(base + ".LNK", LinkFileBytes(doc.links));
  // Four zero bytes for each frame and for the header, so two frames give 12 bytes.
  tp.WriteFile(base + ".LOC", std::string(4 * static_cast<size_t>(last + 1), '\0'));
  if (!doc.index_lines.empty()) {
    std::string idx;
    for (const auto& l : doc.index_lines) idx += l + "\r\n";
    tp.WriteFile(base + ".NDX", idx);
  }

  docstore::CatalogueEntry e = MakeEntry(description, doc.directory, doc.base_name, start_frame);
  // Must come after the link and location files are written, as it works on the files and not on
  // `doc`.
  docstore::RebuildLocationFile(tp.platform().fs, docstore::LinkFilePath(e),
                                docstore::LocationFilePath(e));
  return e;
}

}  // namespace fv::testing
