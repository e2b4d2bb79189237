#include "docstore/frame_renumbering.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docstore/byte_codec.h"
#include "docstore/catalogue.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"

namespace fv::docstore {

namespace {

namespace dos = platform::dos;
using platform::DosFile;
using platform::DosFileSystem;
using platform::IoError;

constexpr std::string_view kMagic = "FVRENUMBER1\r\n";
constexpr size_t kMaxMarkerBytes = 1 << 16;

// Passing names beside the document's own, one set per base name.
std::string NewFrames(const CatalogueEntry& e) { return e.directory + e.base_name + ".RNF"; }
std::string NewLocations(const CatalogueEntry& e) { return e.directory + e.base_name + ".RNL"; }
std::string NewLinks(const CatalogueEntry& e) { return e.directory + e.base_name + ".RNK"; }
std::string NewIndex(const CatalogueEntry& e) { return e.directory + e.base_name + ".RNX"; }
std::string MarkerTemp(const CatalogueEntry& e) { return e.directory + e.base_name + ".RNT"; }
std::string OldFrameTemp(const CatalogueEntry& e) { return e.directory + "OLDHDOC.TMP"; }
std::string OldLocationTemp(const CatalogueEntry& e) { return e.directory + "OLDLOC.TMP"; }

std::vector<std::string> PassingFiles(const CatalogueEntry& e) {
  return {NewFrames(e),  NewLocations(e), NewLinks(e),       NewIndex(e),
          MarkerTemp(e), OldFrameTemp(e), OldLocationTemp(e)};
}

void ThrowIf(int rc, std::string_view path) {
  if (rc != 0) throw IoError(rc, std::string(path));
}

std::string ReadWhole(const DosFileSystem& fs, const std::string& path) {
  std::string bytes;
  ThrowIf(platform::ReadWholeFile(fs, path, &bytes), path);
  return bytes;
}

// Written completely and on the disk before anything names it.
void WriteWhole(const DosFileSystem& fs, const std::string& path, std::string_view bytes) {
  DosFile out;
  ThrowIf(out.Create(fs, path, 1), path);
  out.WriteBytes(bytes.data(), bytes.size());
  out.Close();
  ThrowIf(platform::SyncFile(fs, path), path);
}

void SyncDirectoryOf(const DosFileSystem& fs, const std::string& dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != dos::kOk) return;
  std::filesystem::path dir = std::filesystem::path(host).parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Removes the passing files of a renumbering that did not reach its marker.
class PassingFilesGuard {
 public:
  PassingFilesGuard(const DosFileSystem& fs, const CatalogueEntry& e) : fs_(fs), e_(e) {}
  ~PassingFilesGuard() {
    if (!armed_) return;
    for (const std::string& p : PassingFiles(e_)) platform::EraseFile(fs_, p);
  }
  void Release() { armed_ = false; }

 private:
  const DosFileSystem& fs_;
  const CatalogueEntry& e_;
  bool armed_ = true;
};

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t Renumbered(const std::vector<int32_t>& new_number, int32_t old) {
  if (old < 1 || old >= static_cast<int32_t>(new_number.size())) return old;
  return new_number[static_cast<size_t>(old)];
}

// The lines of a link or index file, each ended by CR LF (the last one may lack it).
std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The link file's definition lines with their frames renumbered, in groups by the new source
// frame; the location records of the new frames (`last` + 1 of them) follow from it.
std::string RenumberedLinks(const std::string& old_bytes, const std::vector<int32_t>& new_number,
                            int32_t last, std::vector<int32_t>* locations) {
  struct Line {
    int32_t source;
    std::string text;
  };
  std::vector<Line> lines;
  for (std::string& line : CrLfLines(old_bytes)) {
    if (line == "#") continue;
    const int32_t old_source = SourceFrame(line);
    const int32_t source = Renumbered(new_number, old_source);
    if (old_source >= 1 && source == 0) continue;  // a dropped frame's link
    const size_t sign = line.find('@');
    if (sign != std::string::npos && old_source >= 1) {
      line = std::to_string(source) + line.substr(sign);
      const size_t from = line.find('@');
      if (from + 1 < line.size() && static_cast<uint8_t>(line[from + 1]) == kTextLinkStart) {
        const size_t bar = line.find('|');
        if (bar != std::string::npos && AllDigits(std::string_view(line).substr(bar + 1))) {
          const int32_t target = std::stoi(line.substr(bar + 1));
          const int32_t moved = Renumbered(new_number, target);
          if (moved != 0) line = line.substr(0, bar + 1) + std::to_string(moved);
        }
      }
    }
    lines.push_back(
        {sign != std::string::npos && old_source >= 1 ? source : old_source, std::move(line)});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.source < b.source; });

  locations->assign(static_cast<size_t>(last) + 1, 0);
  std::string out = "#\r\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 || lines[i].source != lines[i - 1].source) {
      if (i > 0) out += "#\r\n";
      const int32_t f = lines[i].source;
      if (f >= 1 && f <= last)
        (*locations)[static_cast<size_t>(f)] = static_cast<int32_t>(out.size());
    }
    out += lines[i].text;
    out += "\r\n";
  }
  return out;
}

// The index lines with the frames they name renumbered (a dropped frame's lines go), sorted
// again, as the frame numbers are compared as text.
std::string RenumberedIndex(const std::string& old_bytes, const std::vector<int32_t>& new_number) {
  std::vector<std::string> lines;
  for (std::string& line : CrLfLines(old_bytes)) {
    bool has_colon = false;
    const int32_t frame = IndexLineFrame(line, &has_colon);
    if (has_colon && frame >= 1 && frame < static_cast<int32_t>(new_number.size())) {
      const int32_t moved = new_number[static_cast<size_t>(frame)];
      if (moved == 0) continue;
      line = line.substr(0, line.find(':') + 1) + std::to_string(moved);
    }
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A damaged record moved up to where the programs check the frame file would have them refuse
// the document: its lengths become those the readers read it with (at most 80 characters a
// line, at most 20 lines), which a whole record keeps as they are.
void HoldToFrameLimits(uint8_t* record) {
  for (int k = 0; k < kFrameLines; ++k) {
    uint8_t& length = record[k * kFrameLineStride];
    if (length > kLineWidth) length = kLineWidth;
  }
  const int held = StoredLineCount(record);
  record[kFrameLineCountAt] = static_cast<uint8_t>(held);
  record[kFrameLineCountAt + 1] = 0;
}

// ---- the marker ------------------------------------------------------------------------

struct Marker {
  int32_t entry_record = 0;
  int32_t old_start = 0;
  int32_t new_start = 0;
  std::vector<std::pair<std::string, std::string>> moves;  // passing name, document's name
};

std::string EncodeMarker(const Marker& m) {
  std::string body;
  codec::PutI32(body, m.entry_record);
  codec::PutI32(body, m.old_start);
  codec::PutI32(body, m.new_start);
  codec::PutU32(body, static_cast<uint32_t>(m.moves.size()));
  for (const auto& [from, to] : m.moves) {
    codec::PutString(body, from);
    codec::PutString(body, to);
  }
  return codec::Sealed(kMagic, body);
}

std::optional<Marker> DecodeMarker(std::string_view bytes) {
  const std::optional<std::string_view> body = codec::Unsealed(kMagic, bytes);
  if (!body) return {};
  codec::Reader in(*body);
  Marker m;
  if (!in.I32(&m.entry_record) || !in.I32(&m.old_start) || !in.I32(&m.new_start)) return {};
  uint32_t n = 0;
  if (!in.U32(&n) || n > 16) return {};
  m.moves.resize(n);
  for (auto& [from, to] : m.moves) {
    if (!in.String(&from, kMaxMarkerBytes) || !in.String(&to, kMaxMarkerBytes)) return {};
  }
  if (!in.AtEnd()) return {};
  return m;
}

// The catalogue's record follows the start frame when it still names this document. A
// catalogue that cannot be opened for writing (read only) keeps its number: a start frame past
// the last frame is read as frame 1. A write that fails is an error: the marker stays and the
// next start tries again.
void SetStartFrame(const DosFileSystem& fs, const CatalogueEntry& e, const Marker& m) {
  if (m.entry_record < 1 || m.old_start == m.new_start) return;
  DosFile catalogue;
  if (catalogue.Open(fs, kCatalogueName, platform::OpenMode::kReadWrite, kCatalogueRecordSize) !=
      0) {
    return;
  }
  if (m.entry_record >= catalogue.RecordCount()) return;
  std::array<uint8_t, kCatalogueRecordSize> record{};
  catalogue.Seek(m.entry_record);
  catalogue.ReadRecord(record.data());
  CatalogueEntry entry = DecodeEntry(record.data());
  if (entry.directory != e.directory || entry.frame_file != e.frame_file ||
      entry.start_frame != m.old_start) {
    return;
  }
  entry.start_frame = m.new_start;
  record = EncodeEntry(entry);
  catalogue.Seek(m.entry_record);
  catalogue.WriteRecord(record.data());
  catalogue.Close();
  ThrowIf(platform::SyncFile(fs, kCatalogueName), kCatalogueName);
}

// The steps after the point of no return; each gives the same files when it runs again.
void PutInPlace(const DosFileSystem& fs, const CatalogueEntry& e, const Marker& m,
                const std::function<void(std::string_view)>& done) {
  for (const auto& [from, to] : m.moves) {
    if (!platform::FileExists(fs, from)) continue;  // put in place before
    ThrowIf(platform::ReplaceFile(fs, from, to), to);
    done("replace " + to);
  }
  SetStartFrame(fs, e, m);
  done("catalogue start frame");
  SyncDirectoryOf(fs, FrameFilePath(e));
  ThrowIf(platform::EraseFile(fs, RenumberMarkerPath(e)), RenumberMarkerPath(e));
  SyncDirectoryOf(fs, FrameFilePath(e));
  done("remove marker");
}

}  // namespace

std::string RenumberMarkerPath(const CatalogueEntry& e) {
  return e.directory + e.base_name + ".RNM";
}

std::string OldFrameFilePath(const CatalogueEntry& e) { return e.directory + "OLDHDOC"; }
std::string OldLocationFilePath(const CatalogueEntry& e) { return e.directory + "OLDLOC"; }

std::vector<int32_t> OrderWithout(int32_t last, const std::vector<bool>& dropped) {
  std::vector<int32_t> order;
  for (int32_t f = 1; f <= last; ++f) {
    if (static_cast<size_t>(f) < dropped.size() && dropped[static_cast<size_t>(f)]) continue;
    order.push_back(f);
  }
  return order;
}

std::vector<int32_t> OrderWithInsertAfter(int32_t last, int32_t after) {
  std::vector<int32_t> order;
  if (after < 1) order.push_back(0);
  for (int32_t f = 1; f <= last; ++f) {
    order.push_back(f);
    if (f == after) order.push_back(0);
  }
  return order;
}

std::vector<int32_t> OrderWithMove(int32_t last, int32_t frame, int32_t before) {
  std::vector<int32_t> order;
  for (int32_t f = 1; f <= last; ++f) {
    if (f == before) order.push_back(frame);
    if (f != frame) order.push_back(f);
  }
  if (before > last) order.push_back(frame);
  return order;
}

Renumbering RenumberFrames(const DosFileSystem& fs, const CatalogueEntry& e, int32_t entry_record,
                           const std::vector<int32_t>& order, const RenumberHooks& hooks) {
  const auto done = [&](std::string_view operation) {
    if (hooks.after_operation) hooks.after_operation(operation);
  };
  const std::string frame_path = FrameFilePath(e), location_path = LocationFilePath(e);
  const std::string link_path = LinkFilePath(e), index_path = IndexFilePath(e);
  PassingFilesGuard guard(fs, e);

  // The old frames as bytes: only the ring fields of a record change.
  const std::string old_frames = ReadWhole(fs, frame_path);
  const int32_t old_last = static_cast<int32_t>(old_frames.size() / kFrameRecordSize) - 1;
  if (old_last < 1) throw IoError(dos::kDiskReadError, frame_path);
  Renumbering result;
  result.last_frame = static_cast<int32_t>(order.size());
  result.new_number.assign(static_cast<size_t>(old_last) + 1, 0);
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k] >= 1 && order[k] <= old_last) {
      result.new_number[static_cast<size_t>(order[k])] = static_cast<int32_t>(k + 1);
    }
  }
  const int32_t last = result.last_frame;
  if (last < 1) throw IoError(dos::kDiskReadError, frame_path);  // callers keep one frame

  {
    std::string frames(static_cast<size_t>(last + 1) * kFrameRecordSize, '\0');
    std::copy_n(old_frames.begin(), kFrameRecordSize, frames.begin());
    FrameRecord empty;
    empty.line_count = 1;
    const auto empty_record = EncodeFrame(empty);
    for (int32_t k = 1; k <= last; ++k) {
      uint8_t* out =
          reinterpret_cast<uint8_t*>(frames.data()) + static_cast<size_t>(k) * kFrameRecordSize;
      const int32_t from = order[static_cast<size_t>(k - 1)];
      if (from >= 1 && from <= old_last) {
        std::copy_n(old_frames.data() + static_cast<size_t>(from) * kFrameRecordSize,
                    kFrameRecordSize, reinterpret_cast<char*>(out));
        HoldToFrameLimits(out);
      } else {
        std::copy(empty_record.begin(), empty_record.end(), out);
      }
      EncodeInt32(out + kFramePrevAt, k == 1 ? last : k - 1);
      EncodeInt32(out + kFramePrevAt + 4, k == last ? 1 : k + 1);
    }
    if (hooks.progress) {
      for (int32_t f = 1; f <= old_last; ++f) {
        hooks.progress(f, result.new_number[static_cast<size_t>(f)]);
      }
    }
    WriteWhole(fs, NewFrames(e), frames);
    done("write new frame file");
  }

  Marker marker;
  marker.entry_record = entry_record;
  marker.moves.emplace_back(NewFrames(e), frame_path);

  // The link file and the location file that indexes it. A link file without definition
  // lines ("0" or "#") stays as it is.
  std::vector<int32_t> locations(static_cast<size_t>(last) + 1, 0);
  if (platform::FileExists(fs, link_path)) {
    const std::string old_links = ReadWhole(fs, link_path);
    if (old_links.size() > 3) {
      WriteWhole(fs, NewLinks(e), RenumberedLinks(old_links, result.new_number, last, &locations));
      marker.moves.emplace_back(NewLinks(e), link_path);
      done("write new link file");
    }
  }
  {
    std::string bytes(locations.size() * 4, '\0');
    for (size_t k = 0; k < locations.size(); ++k) {
      EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * k, locations[k]);
    }
    WriteWhole(fs, NewLocations(e), bytes);
    marker.moves.emplace_back(NewLocations(e), location_path);
    done("write new location file");
  }
  if (platform::FileExists(fs, index_path)) {
    WriteWhole(fs, NewIndex(e), RenumberedIndex(ReadWhole(fs, index_path), result.new_number));
    marker.moves.emplace_back(NewIndex(e), index_path);
    done("write new index file");
  }

  // The files as they were, for the author who wants a frame back.
  WriteWhole(fs, OldFrameTemp(e), old_frames);
  ThrowIf(platform::ReplaceFile(fs, OldFrameTemp(e), OldFrameFilePath(e)), OldFrameFilePath(e));
  done("replace OLDHDOC");
  WriteWhole(fs, OldLocationTemp(e), ReadWhole(fs, location_path));
  ThrowIf(platform::ReplaceFile(fs, OldLocationTemp(e), OldLocationFilePath(e)),
          OldLocationFilePath(e));
  done("replace OLDLOC");

  const int32_t start = e.start_frame;
  marker.old_start = start;
  result.start_frame =
      start >= 1 && start <= old_last && result.new_number[static_cast<size_t>(start)] != 0
          ? result.new_number[static_cast<size_t>(start)]
          : 1;
  marker.new_start = result.start_frame;

  // The point of no return: the marker takes its name in one step.
  WriteWhole(fs, MarkerTemp(e), EncodeMarker(marker));
  done("write marker");
  ThrowIf(platform::ReplaceFile(fs, MarkerTemp(e), RenumberMarkerPath(e)), RenumberMarkerPath(e));
  guard.Release();
  done("marker in place");

  PutInPlace(fs, e, marker, done);
  return result;
}

bool RenumberingLeft(const DosFileSystem& fs, const CatalogueEntry& e) {
  if (platform::FileExists(fs, RenumberMarkerPath(e))) return true;
  for (const std::string& p : PassingFiles(e)) {
    if (platform::FileExists(fs, p)) return true;
  }
  return false;
}

bool CompleteRenumbering(const DosFileSystem& fs, const CatalogueEntry& e) {
  const std::string path = RenumberMarkerPath(e);
  std::optional<Marker> marker;
  if (platform::FileExists(fs, path)) {
    DosFile in;
    if (in.Open(fs, path, platform::OpenMode::kRead, 1) == 0 && in.IsRegularFile() &&
        in.ByteSize() <= static_cast<int64_t>(kMaxMarkerBytes)) {
      std::string bytes(static_cast<size_t>(in.ByteSize()), '\0');
      bytes.resize(in.ReadBytes(bytes.data(), bytes.size()));
      marker = DecodeMarker(bytes);
    }
    in.Close();
    // Only this system's marker, for this document's own names, is carried out.
    const std::vector<std::string> passing = PassingFiles(e);
    if (marker) {
      for (const auto& [from, to] : marker->moves) {
        const bool ours = std::find(passing.begin(), passing.end(), from) != passing.end();
        const bool document = to == FrameFilePath(e) || to == LocationFilePath(e) ||
                              to == LinkFilePath(e) || to == IndexFilePath(e);
        if (!ours || !document) marker.reset();
        if (!marker) break;
      }
    }
    if (!marker) ThrowIf(platform::EraseFile(fs, path), path);
  }
  if (marker) PutInPlace(fs, e, *marker, [](std::string_view) {});
  // A passing file the marker does not name goes too, so no program start finds it again.
  for (const std::string& p : PassingFiles(e)) {
    if (platform::FileExists(fs, p)) platform::EraseFile(fs, p);
  }
  return marker.has_value();
}

}  // namespace fv::docstore
