#include "convert/convert.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "convert/translit.h"
#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/folders.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/program.h"
#include "strings/strings.h"
#include "toolkit/messages.h"

namespace fv::convert {

using platform::DosFile;
using platform::IoError;
using platform::OpenMode;
using strings::NumberText;

const char kTitle[] = "Folivane Conversion Program (ASCII file to hyperdocument)";

namespace {

// Screen rows 3 to 24 hold the dialogue and the progress report.
constexpr int kWorkTop = 3, kWorkBottom = 24;
constexpr int kSourceFieldMax = 60, kDescriptionMax = 65, kDirectoryMax = 60;
constexpr size_t kSourceLineMax = 255;
// A UTF-8 character takes at most four bytes; read that much so the cut to 255 characters
// is made after decoding.
constexpr size_t kUtf8LineMax = 4 * kSourceLineMax;
constexpr int kSplitAt = 78;
constexpr char kWriteDeniedMessage[] = "Can't Write DOCFILES.FV - Press A Key";
constexpr char kNotAFileMessage[] = "Not A Regular File - Press A Key";
// The screen is otherwise shown only when a key is awaited; a long text would leave the
// last question standing until it is done.
constexpr int64_t kProgressEveryMs = 100;
// The report of what was changed starts two rows under the finished message; the six kinds
// that can happen together fit above the work window's last row.
constexpr int kReportRow = 15;

void WorkWindow(toolkit::Ui& ui) {
  ui.screen().Window(1, kWorkTop, platform::TextScreen::kCols, kWorkBottom);
}

void ClearWholeScreen(toolkit::Ui& ui) {
  ui.FullWindow();
  ui.ClrScr();
}

// A source file that cannot be opened; any other code is named by its number.
constexpr toolkit::CodeMessage kSourceOpenMessages[] = {
    {platform::dos::kFileNotFound, "File Not Found - Press A Key"},
    {platform::dos::kPathNotFound, "Path Not Found - Press A Key"},
    {platform::dos::kAccessDenied, "Access Denied - Press A Key"},
    {platform::dos::kInvalidHandle, "Invalid File Name - Press A Key"},
    {platform::dos::kWriteProtected, "Disk Is Write Protected - Press A Key"},
    {platform::dos::kDriveNotReady, "Drive Not Ready - Press A Key"},
};

std::string OpenErrorMessage(int code) {
  const std::string_view message = toolkit::MessageForCode(kSourceOpenMessages, code);
  return message.empty() ? "Error: " + NumberText(code) : std::string(message);
}

// Checks UTF-8 in pieces, so a whole file can be judged without holding it in memory; a
// character cut by the end of a piece waits for the next one. ASCII, most of any text, is
// passed over eight bytes at a time.
class Utf8Scanner {
 public:
  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (valid_ && !pending_.empty() && i < bytes.size()) {
      pending_.push_back(bytes[i++]);
      Take(pending_, true);
    }
    if (!valid_ || !pending_.empty()) return;
    const size_t n = bytes.size();
    const char* const p = bytes.data();
    while (i < n) {
      while (i + 8 <= n && (Load8(p + i) & kHighBits) == 0) i += 8;
      if (i == n) break;
      if (static_cast<uint8_t>(p[i]) < 0x80) {
        ++i;
        continue;
      }
      const size_t taken = Take(bytes.substr(i), false);
      if (taken == 0) return;
      i += taken;
    }
  }
  bool IsUtf8Text() const { return valid_ && pending_.empty() && non_ascii_; }
  bool Failed() const { return !valid_; }

 private:
  static constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  static uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // Decodes the character at the start of `bytes`: its length, or 0 when it is broken or
  // cut by the end (then kept as pending, unless it already is the pending one).
  size_t Take(std::string_view bytes, bool is_pending) {
    const platform::Utf8Char c = platform::DecodeUtf8(bytes);
    if (c.kind == platform::Utf8Char::Kind::kIncomplete) {
      if (!is_pending) pending_.assign(bytes);
      return 0;
    }
    if (c.kind == platform::Utf8Char::Kind::kBroken) {
      valid_ = false;
      return 0;
    }
    if (c.code_point >= 0x80) non_ascii_ = true;
    if (is_pending) pending_.clear();
    return c.length;
  }

  bool valid_ = true;
  bool non_ascii_ = false;
  std::string pending_;  // the start of a character cut by the end of a piece
};

// The host file behind a DOS path, or empty when the path leads nowhere.
std::string HostPath(const platform::DosFileSystem& fs, const std::string& dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != 0) return {};
  return host;
}

bool SameFile(const platform::DosFileSystem& fs, const std::string& a, const std::string& b) {
  const std::string ha = HostPath(fs, a), hb = HostPath(fs, b);
  if (ha.empty() || hb.empty()) return false;
  if (ha == hb) return true;
  std::error_code ec;
  return std::filesystem::equivalent(ha, hb, ec) && !ec;
}

// Reads and displays the three answers at a remembered input position.
struct InputPos {
  int x = 1, y = 1;
};

InputPos Here(toolkit::Ui& ui) { return {ui.WhereX(), ui.WhereY()}; }

void ClearAt(toolkit::Ui& ui, InputPos pos) {
  ui.GotoXY(pos.x, pos.y);
  ui.ClrEol();
}

void MessageAt(toolkit::Ui& ui, InputPos pos, std::string_view text) {
  ClearAt(ui, pos);
  ui.Write(text);
  ui.WaitKey();
}

// An unattended run ends on the first refusal, with the reason on standard error.
bool Fail(ConvertState& s, const std::string& reason) {
  s.failed = true;
  platform::ReportAtEnd(reason);
  return false;
}

// A message without its " - Press A Key" for standard error.
std::string Reason(std::string_view message) {
  const size_t at = message.find(" - Press A Key");
  return std::string(message.substr(0, at));
}

// An answer from the command line, shown at the input position as if it had been typed
// (cut at the screen's edge); it is used once.
std::optional<std::string> TakeGiven(toolkit::Ui& ui, std::optional<std::string>& given) {
  std::optional<std::string> answer = std::exchange(given, std::nullopt);
  if (answer) ui.PutText(ui.WhereX(), ui.WhereY(), *answer);
  return answer;
}

std::string DocumentFile(const ConvertState& s, const char* ext) {
  return s.directory + s.base_name + ext;
}

// The document's files would replace the source itself (a .DOC, .LNK or .LOC source
// converted into its own directory): it would be destroyed before it is read.
bool TargetIsSource(const ConvertState& s, const platform::DosFileSystem& fs) {
  for (const char* ext : {".DOC", ".LNK", ".LOC"}) {
    if (SameFile(fs, s.source_path, DocumentFile(s, ext))) return true;
  }
  return false;
}

std::string ExistingTarget(const ConvertState& s, const platform::DosFileSystem& fs) {
  for (const char* ext : {".DOC", ".LNK", ".LOC"}) {
    if (platform::FileExists(fs, DocumentFile(s, ext))) return s.base_name + ext;
  }
  return {};
}

// The name the link file has until the document is registered: in the target folder, and
// one of its own for every process, so two conversions into one folder never share it.
std::string PassingLinkName(const ConvertState& s) {
  char name[16];
  std::snprintf(name, sizeof name, "FV%06X.TMP", static_cast<unsigned>(getpid()) & 0xFFFFFFu);
  return s.directory + name;
}

// The link file's own name cannot be made: a folder has it, or a file that may not be
// written (DOS refuses to create over a read-only file).
bool LinkNameRefused(const ConvertState& s, const platform::DosFileSystem& fs) {
  const std::string path = DocumentFile(s, ".LNK");
  if (platform::DirectoryExists(fs, path)) return true;
  if (!platform::FileExists(fs, path)) return false;
  DosFile probe;
  const int rc = probe.Open(fs, path, OpenMode::kReadWrite);
  try {
    probe.Close();
  } catch (const IoError&) {
    // Only whether it opens is asked.
  }
  return rc != 0;
}

// The message sits `line_ends` lines below the answer the user just gave.
void RefuseCatalogueWrite(ConvertState& s, int line_ends) {
  toolkit::Ui& ui = s.ui;
  platform::ReportAtEnd("can't write docfiles.fv in " + ui.platform().fs.CurrentDir());
  if (s.unattended) {
    s.failed = true;
    return;
  }
  for (int i = 0; i < line_ends; ++i) ui.WriteLn();
  ui.Beep();
  ui.Write(kWriteDeniedMessage);
  ui.WaitKey();
}

}  // namespace

namespace {
bool IsStripped(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b < 32 || b == docstore::kProgramLinkEnd || b == docstore::kProgramLinkStart ||
         b == docstore::kDocumentLinkMarker;
}
}  // namespace

std::string StripLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    if (!IsStripped(c)) out.push_back(c);
  }
  const size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

bool IsUtf8Text(std::string_view bytes) {
  Utf8Scanner scanner;
  scanner.Feed(bytes);
  return scanner.IsUtf8Text();
}

namespace {

constexpr int kTabStopsMax = 80;

// The options before the answers; false (with the reason reported) on one not known.
bool TakeOptions(const platform::Args& args, CutOptions* options, platform::Args* answers) {
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--wrap") {
      options->wrap = true;
    } else if (a == "--translit") {
      options->translit = true;
    } else if (a == "--tabs") {
      const int n = i + 1 < args.size() ? strings::TextToNumber(args[i + 1]) : 0;
      if (n < 1 || n > kTabStopsMax) {
        platform::ReportAtEnd("--tabs needs a number of columns from 1 to 80");
        return false;
      }
      options->tabs = n;
      ++i;
    } else {
      platform::ReportAtEnd("unknown option " + a);
      return false;
    }
  }
  answers->assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return true;
}

// Each kind's name for one and for more than one.
const char* const kChangeNames[kChangeKinds][2] = {
    {"tab removed", "tabs removed"},
    {"tab expanded", "tabs expanded"},
    {"line cut at column 78", "lines cut at column 78"},
    {"line wrapped", "lines wrapped"},
    {"character dropped after column 158", "characters dropped after column 158"},
    {"character not in the code page, written as ?",
     "characters not in the code page, written as ?"},
    {"character written in a near form", "characters written in a near form"},
    {"character removed as a control code or link marker",
     "characters removed as control codes or link markers"},
};

}  // namespace

void ChangeReport::Add(Change kind, int64_t line, int64_t count) {
  if (count <= 0) return;
  Kind& k = kinds_[static_cast<size_t>(kind)];
  k.count += count;
  if (k.first_lines.size() < kFirstLines && (k.first_lines.empty() || k.first_lines.back() != line))
    k.first_lines.push_back(line);
}

std::vector<std::string> ChangeReport::Lines() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < kinds_.size(); ++i) {
    const Kind& k = kinds_[i];
    if (k.count == 0) continue;
    std::string line =
        NumberText(k.count) + " " + kChangeNames[i][k.count == 1 ? 0 : 1] + ", at line";
    if (k.first_lines.size() > 1) line += "s";
    for (size_t j = 0; j < k.first_lines.size(); ++j) {
      line += (j == 0 ? " " : ", ") + NumberText(k.first_lines[j]);
    }
    out.push_back(line);
  }
  return out;
}

int RunConvert(platform::Platform& p, const platform::Args& all_args) {
  ConvertState s(p);
  platform::Args args;
  if (!TakeOptions(all_args, &s.options, &args)) return 1;
  if (!args.empty()) s.given_source = args[0];
  if (args.size() >= 2) s.given_directory = args[1];
  if (args.size() >= 3) s.given_description = args[2];
  s.unattended = args.size() >= 3;
  if (s.unattended && !isatty(STDOUT_FILENO)) {
    s.show_screen = false;
    s.progress = &std::cerr;
  }
  ConvertProgram(s);
  return s.failed ? 1 : 0;
}

namespace {

docstore::CatalogueEntry NewEntry(const ConvertState& s) {
  docstore::CatalogueEntry entry;
  entry.description = s.description;
  entry.directory = s.directory;
  entry.frame_file = s.base_name + ".DOC";
  entry.base_name = s.base_name;
  entry.start_frame = 1;
  return entry;
}

// A run that fails after registering leaves no document behind: a retry would otherwise be
// asked to replace half-written files of an entry that names nothing readable.
void WithdrawDocument(ConvertState& s) noexcept {
  const platform::DosFileSystem& fs = s.ui.platform().fs;
  for (DosFile* f : {&s.link_file, &s.source}) {
    try {
      f->Close();
    } catch (const IoError&) {
    }
  }
  try {
    if (s.record > 0) docstore::WithdrawEntry(fs, s.record, NewEntry(s));
  } catch (const IoError&) {
    // The first failure is the one reported.
  }
  for (const std::string& path : s.made_files) platform::EraseFile(fs, path);
  s.marker.Drop(fs);
}

}  // namespace

void ConvertProgram(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  ui.InitScreen();
  const docstore::Colors colors = docstore::ReadConfig(ui.platform().fs);
  ui.SetColors(colors.text, colors.background);

  ui.FullWindow();
  ui.ClrScr();
  ui.GotoXY(1, 1);
  ui.Write(kTitle);
  ui.GotoXY(1, 2);
  ui.WriteSeparator();
  WorkWindow(ui);

  if (AskSource(s) && AskDocument(s)) {
    try {
      if (RegisterDocument(s)) CutIntoFrames(s);
    } catch (const IoError&) {
      WithdrawDocument(s);
      throw;
    }
  }
  s.source.Close();
  s.link_file.Close();
  ClearWholeScreen(ui);
}

bool AskSource(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  const platform::DosFileSystem& fs = ui.platform().fs;
  ui.GotoXY(1, 1);
  ui.WriteLn("Enter PATH\\FILE NAME of document TO BE converted");
  ui.Write(": ");
  const InputPos pos = Here(ui);
  while (true) {
    std::string path;
    ui.GotoXY(pos.x, pos.y);
    const std::optional<std::string> given = TakeGiven(ui, s.given_source);
    if (given) {
      path = *given;
    } else {
      ui.ReadField(path, kSourceFieldMax, toolkit::FieldMode::kShown);
    }
    if (path.empty()) return s.unattended ? Fail(s, "the text file's name is empty") : false;

    // A typed path is cut as DOS cuts it; one from a script is taken whole.
    s.source_path = fs.ExpandPath(given ? path : strings::LeftText(path, 79));
    const platform::PathParts parts = platform::DosFileSystem::SplitPath(s.source_path);
    s.base_name = strings::LeftText(parts.name, 8);
    // A directory opens on the host but cannot be read as text; DOS refuses it the same way.
    int rc =
        platform::DirectoryExists(fs, s.source_path)
            ? platform::dos::kAccessDenied
            : s.source.Open(fs, s.source_path, OpenMode::kRead, 1, platform::OpenKind::kDevicesToo);
    if (rc == 0 && !s.source.IsRegularFile()) {
      // A device has no end to read to (/dev/zero never ends); nothing is written for it.
      s.source.Close();
      if (s.unattended) return Fail(s, s.source_path + " is not a regular file");
      MessageAt(ui, pos, kNotAFileMessage);
      ClearAt(ui, pos);
      continue;
    }
    if (rc == 0) return true;
    if (s.unattended) {
      return Fail(s, "cannot open " + s.source_path + ": " + Reason(OpenErrorMessage(rc)));
    }
    MessageAt(ui, pos, OpenErrorMessage(rc));
    ClearAt(ui, pos);
  }
}

bool AskDocument(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  const platform::DosFileSystem& fs = ui.platform().fs;

  // What a killed run left goes first: its files would otherwise be offered for replacing.
  docstore::WithdrawAbandonedDocuments(fs);
  // A catalogue that cannot take the entry is found out before anything is typed or made.
  s.free_slot = 0;
  {
    DosFile probe;
    const int rc = probe.Open(fs, docstore::kCatalogueName, OpenMode::kReadWrite,
                              docstore::kCatalogueRecordSize);
    probe.Close();
    if (rc != 0 && rc != platform::dos::kFileNotFound) {
      RefuseCatalogueWrite(s, 3);
      return false;
    }
    docstore::Catalogue catalogue;
    if (rc == 0 && catalogue.Open(fs) == 0) {
      try {
        const int32_t count = catalogue.Count();
        for (int32_t n = 1; n < count; ++n) {
          if (docstore::IsDeleted(catalogue.Read(n))) {
            s.free_slot = n;
            break;
          }
        }
      } catch (const IoError&) {
        // A damaged record only means no free slot is found there.
      }
      catalogue.Close();
    }
  }

  ui.WriteLn();
  ui.WriteLn();
  ui.WriteLn();
  ui.WriteLn("Enter A NAME or DESCRIPTION for the Document");
  ui.Write(": ");
  s.description.clear();
  if (std::optional<std::string> given = TakeGiven(ui, s.given_description)) {
    // The catalogue's field holds what the question would have taken.
    s.description = strings::LeftText(*given, kDescriptionMax);
  } else {
    ui.ReadField(s.description, kDescriptionMax, toolkit::FieldMode::kShown);
  }
  if (s.description.empty()) return s.unattended ? Fail(s, "the description is empty") : false;

  ui.WriteLn();
  ui.WriteLn();
  ui.WriteLn();
  ui.WriteLn("Enter the PATH (Directory Name) where you want to put Document");
  ui.Write(": ");
  const InputPos pos = Here(ui);
  while (true) {
    ClearAt(ui, pos);
    std::string dir;
    if (std::optional<std::string> given = TakeGiven(ui, s.given_directory)) {
      dir = *given;
    } else {
      ui.ReadField(dir, kDirectoryMax, toolkit::FieldMode::kShown);
    }
    if (dir.empty()) return s.unattended ? Fail(s, "the folder is empty") : false;
    // Stored with backslashes, and relative to the installation when inside it, so that the
    // installation can be moved.
    s.directory = docstore::StoredFolder(fs, dir);

    if (TargetIsSource(s, fs)) {
      if (s.unattended) return Fail(s, "the document would overwrite its source " + s.source_path);
      MessageAt(ui, pos, "The Source File Would Be Overwritten - Press A Key");
      continue;
    }
    const std::string existing = ExistingTarget(s, fs);
    if (!existing.empty()) {
      // Nobody is there to answer: the files stay.
      if (s.unattended)
        return Fail(s, existing + " exists in " + s.directory + "; nothing changed");
      ClearAt(ui, pos);
      ui.Write(existing + " Exists - Replace The Document's Files (y/n) ? ");
      const char answer = ui.ReadChoice();
      if (answer != 'Y' && answer != 'y') continue;
    }
    // Creating the link file is the test of the folder. It is made under a passing name and
    // takes its own once the entry is written: a run killed before that leaves no file of
    // the document's names.
    if (!LinkNameRefused(s, fs) && s.link_file.Create(fs, PassingLinkName(s)) == 0) {
      s.made_files.push_back(PassingLinkName(s));
      return true;
    }
    if (s.unattended) return Fail(s, "invalid path " + s.directory);
    MessageAt(ui, pos, "Invalid Path - Press A Key");
  }
}

bool RegisterDocument(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  const platform::DosFileSystem& fs = ui.platform().fs;
  // From finding the record to the entry on the disk, no other program registers.
  const platform::FileLock lock = docstore::LockCatalogue(fs);
  // A run killed before frees its record here, so this one may take it.
  docstore::WithdrawAbandonedDocuments(fs, /*locked=*/true);
  docstore::Catalogue catalogue;
  const int rc = catalogue.Open(fs);
  if (rc == platform::dos::kFileNotFound) {
    if (catalogue.Create(fs) != 0) {
      // Nothing is registered, so the empty link file made for the document goes too.
      s.link_file.Close();
      platform::EraseFile(fs, PassingLinkName(s));
      RefuseCatalogueWrite(s, 2);
      return false;
    }
  } else if (rc != 0) {
    throw IoError(rc, docstore::kCatalogueName);
  }

  int32_t record = catalogue.Count();
  if (record == 0) {
    catalogue.Write(0, docstore::CatalogueHeader());
    record = 1;
  } else if (s.free_slot > 0) {
    // Another program may have taken the free record since it was found.
    record = s.free_slot < record && docstore::IsDeleted(catalogue.Read(s.free_slot))
                 ? s.free_slot
                 : catalogue.FindFree();
  }
  s.record = record;
  const std::string passing = PassingLinkName(s);
  s.marker.Make(fs, record, {NewEntry(s), passing.substr(s.directory.size())});
  catalogue.Write(record, NewEntry(s));
  catalogue.Close();
  return true;
}

void WriteHeaderFrame(DosFile& frames) {
  const auto record = docstore::EncodeFrame(docstore::HeaderFrame());
  frames.Seek(0);
  frames.WriteRecord(record.data());
}

namespace {

constexpr size_t kRecordSize = docstore::kFrameRecordSize;
// Frames go to the disk this many at a time, straight from where they were cut.
constexpr int kBatchFrames = 64;
constexpr size_t kSourceChunk = 256 * 1024;
// What a line may need in the buffer: the most of it that is kept, its line end and the byte
// after a carriage return.
constexpr size_t kLineAhead = kUtf8LineMax + 2;
// Old DOS editors close a text file with Ctrl-Z after its last line end; that mark is no line
// of the text, so it must not add an empty frame line.
constexpr size_t kMarkRunMax = 512;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint64_t kOnes = 0x0101010101010101ULL;

uint64_t Load8(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// All eight bytes are plain ASCII (32 to 127): nothing in them is stripped or ends a line.
bool AllPlain(uint64_t w) { return (((w - 0x20 * kOnes) | w) & (0x80 * kOnes)) == 0; }

bool IsLineEnd(uint8_t b) { return b == '\r' || b == '\n'; }

// Creates the frame file with its header frame; after a failure it is not left behind, as a
// file without its header would pass for a damaged document.
int CreateFrameFile(const platform::DosFileSystem& fs, const std::string& path, DosFile* frames) {
  const int rc = frames->Create(fs, path, docstore::kFrameRecordSize);
  if (rc != 0) return rc;
  try {
    WriteHeaderFrame(*frames);
    frames->Flush();
  } catch (const IoError& err) {
    try {
      frames->Close();
    } catch (const IoError&) {
    }
    platform::EraseFile(fs, path);
    return err.code();
  }
  return 0;
}

// What happened to one source line on its way into the frames.
struct LineTally {
  int64_t tabs = 0, tabs_expanded = 0, controls = 0, not_in_code_page = 0, near_forms = 0;
  int64_t dropped = 0;
  bool cut = false, wrapped = false;
};

bool IsMarker(uint8_t b) {
  return b == docstore::kProgramLinkEnd || b == docstore::kProgramLinkStart ||
         b == docstore::kDocumentLinkMarker;
}

// The characters of `bytes` that would have reached a frame, trailing blanks left out: what a
// cut beyond them loses. UTF-8 continuation bytes are no characters of their own.
int64_t KeptCharacters(const uint8_t* bytes, size_t n, bool utf8) {
  int64_t kept = 0, up_to_last_non_blank = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b < 0x20 || (utf8 ? (b & 0xC0) == 0x80 : IsMarker(b))) continue;
    ++kept;
    if (b != ' ') up_to_last_non_blank = kept;
  }
  return up_to_last_non_blank;
}

// The source text, read through one large buffer so that lines are cut where they stand.
// Lines end with CR LF, LF or CR; of a longer line only the bytes kept are looked at, and
// the rest is passed over.
class SourceText {
 public:
  enum class Cut { kLine, kEnd, kNotAscii };

  explicit SourceText(DosFile& file) : file_(file), buf_(kSourceChunk) {}

  // The next line as the DOS code page has it, stripped (StripLine without its trailing
  // blanks) into `out` (room for kSourceLineMax bytes). With `watch`, a byte from 128 up
  // among the bytes kept ends the cut at once with kNotAscii and the line is left to be cut
  // again, and one among the bytes passed over is reported in *not_ascii_at: the kind of the
  // text is then to be found out from there on. *not_ascii_at is the byte's place in the
  // file, or -1.
  // The tabs and the other characters removed go to `tally`, and so does what is passed over.
  Cut NextLine(bool watch, uint8_t* out, size_t* out_len, int64_t* not_ascii_at, LineTally* tally) {
    *not_ascii_at = -1;
    *tally = {};
    Ensure(kLineAhead);
    if (pos_ == len_) return Cut::kEnd;
    const uint8_t* const base = buf_.data();
    const uint8_t* p = base + pos_;
    const uint8_t* const keep_end = base + std::min(len_, pos_ + kSourceLineMax);
    size_t n = 0;
    while (true) {
      while (keep_end - p >= 8) {
        const uint64_t w = Load8(p);
        if (!AllPlain(w)) break;
        std::memcpy(out + n, &w, sizeof w);
        n += 8;
        p += 8;
      }
      if (p == keep_end) break;
      const uint8_t b = *p;
      if (IsLineEnd(b)) {
        *out_len = n;
        EndLine(static_cast<size_t>(p - base));
        return Cut::kLine;
      }
      if (b >= 0x80) {
        if (watch) {
          *not_ascii_at = offset_ + (p - base);
          return Cut::kNotAscii;
        }
        if (IsMarker(b)) {
          ++tally->controls;
        } else {
          out[n++] = b;
        }
      } else if (b >= 0x20) {
        out[n++] = b;
      } else if (b == '\t') {
        ++tally->tabs;
      } else {
        ++tally->controls;
      }
      ++p;
    }
    *out_len = n;
    pos_ = static_cast<size_t>(p - base);
    const int64_t passed = PassRestOfLine(false, &tally->dropped);
    if (watch) *not_ascii_at = passed;
    return Cut::kLine;
  }

  // Where the next line starts in the file.
  int64_t Offset() const { return offset_ + static_cast<int64_t>(pos_); }

  // The next line's bytes, all of them; `*plain` tells whether they are all 32 to 127.
  bool WholeLine(std::string* line, bool* plain) {
    line->clear();
    *plain = true;
    Ensure(kLineAhead);
    if (pos_ == len_) return false;
    while (true) {
      const uint8_t* const base = buf_.data();
      size_t i = pos_;
      while (i < len_) {
        // Eight bytes at a time; a word that is not all plain is looked at byte by byte.
        const size_t stop = i + 8 <= len_ ? i + 8 : len_;
        if (stop - i == 8 && AllPlain(Load8(base + i))) {
          i += 8;
          continue;
        }
        for (; i < stop; ++i) {
          const uint8_t b = base[i];
          if (IsLineEnd(b)) {
            line->append(reinterpret_cast<const char*>(base + pos_), i - pos_);
            EndLine(i);
            return true;
          }
          if (b < 0x20 || b >= 0x80) *plain = false;
        }
      }
      line->append(reinterpret_cast<const char*>(base + pos_), len_ - pos_);
      pos_ = len_;
      Ensure(1);
      if (pos_ == len_) return true;
    }
  }

  // The next line's bytes as they stand, at most `max_len` of them (ReadLine's rule).
  bool RawLine(std::string* line, size_t max_len, int64_t* passed_chars) {
    *passed_chars = 0;
    Ensure(max_len + 2);
    if (pos_ == len_) return false;
    const uint8_t* const base = buf_.data();
    const size_t stop = std::min(len_, pos_ + max_len);
    for (size_t i = pos_; i < stop; ++i) {
      if (IsLineEnd(base[i])) {
        line->assign(base + pos_, base + i);
        EndLine(i);
        return true;
      }
    }
    line->assign(base + pos_, base + stop);
    pos_ = stop;
    PassRestOfLine(true, passed_chars);
    return true;
  }

  // Nothing is left of the text but a closing run of Ctrl-Z marks, or nothing at all.
  bool AtEndOfText() {
    Ensure(kMarkRunMax + 1);
    if (!drained_ || len_ - pos_ > kMarkRunMax) return false;
    return std::all_of(buf_.data() + pos_, buf_.data() + len_,
                       [](uint8_t b) { return b == kCtrlZ; });
  }

  // Whether the text from `from` (a byte from 128 up; all before it is ASCII) to its end is
  // well-formed UTF-8. Reads that part once more and comes back to where reading stood.
  bool RestIsUtf8(int64_t from) {
    const int64_t resume = offset_ + static_cast<int64_t>(len_);
    Utf8Scanner scanner;
    std::vector<char> chunk(kSourceChunk);
    file_.Seek(from);
    size_t got;
    while (!scanner.Failed() && (got = file_.ReadBytes(chunk.data(), chunk.size())) > 0) {
      scanner.Feed(std::string_view(chunk.data(), got));
    }
    file_.Seek(resume);
    return scanner.IsUtf8Text();
  }

 private:
  // At least `want` bytes from the position on are in the buffer, or all that is left.
  void Ensure(size_t want) {
    if (len_ - pos_ >= want || drained_) return;
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    offset_ += static_cast<int64_t>(pos_);
    len_ -= pos_;
    pos_ = 0;
    const size_t room = buf_.size() - len_;
    const size_t got = file_.ReadBytes(buf_.data() + len_, room);
    len_ += got;
    drained_ = got < room;
  }

  // Takes the line end at `at`: a carriage return takes a line feed after it along.
  void EndLine(size_t at) {
    const bool cr = buf_[at] == '\r';
    pos_ = at + 1;
    if (!cr) return;
    Ensure(1);
    if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
  }

  // Passes over the rest of a line and its line end; returns where the first byte from 128
  // up stood among the bytes passed over, or -1. The characters passed over that would have
  // been kept are added to *lost.
  int64_t PassRestOfLine(bool utf8, int64_t* lost) {
    int64_t not_ascii = -1;
    int64_t blanks_after = 0;  // characters kept since the last one that is no blank
    while (true) {
      Ensure(1);
      if (pos_ == len_) break;
      size_t end = len_;
      bool ended = false;
      for (size_t i = pos_; i < len_; ++i) {
        if (IsLineEnd(buf_[i])) {
          end = i;
          ended = true;
          break;
        }
        if (buf_[i] >= 0x80 && not_ascii < 0) not_ascii = offset_ + static_cast<int64_t>(i);
      }
      const int64_t kept = KeptCharacters(buf_.data() + pos_, end - pos_, utf8);
      int64_t all = 0;
      for (size_t i = pos_; i < end; ++i) {
        const uint8_t b = buf_[i];
        if (b >= 0x20 && !(utf8 ? (b & 0xC0) == 0x80 : IsMarker(b))) ++all;
      }
      if (kept > 0) {
        *lost += blanks_after + kept;
        blanks_after = all - kept;
      } else {
        blanks_after += all;
      }
      if (ended) {
        EndLine(end);
        break;
      }
      pos_ = len_;
    }
    return not_ascii;
  }

  DosFile& file_;
  platform::PageBuffer buf_;
  size_t pos_ = 0, len_ = 0;
  int64_t offset_ = 0;    // where buf_[0] stands in the file
  bool drained_ = false;  // the file has given all it will
};

// What a character of the text becomes, looked up once per run: a text holds a handful of
// kinds of characters on every line. Code points up to the box pieces and shapes (U+3000)
// have a slot.
class CharForms {
 public:
  struct Form {
    bool known = false;
    bool has_byte = false;  // code page 437 has the character
    uint8_t byte = 0;       // that byte
    std::string near;       // its near form, empty when none
  };
  const Form& Get(char32_t c) {
    if (c >= kSlots) {
      other_ = Look(c);
      return other_;
    }
    if (slots_.empty()) slots_.resize(kSlots);
    Form& f = slots_[c];
    if (!f.known) f = Look(c);
    return f;
  }

 private:
  static constexpr char32_t kSlots = 0x3000;
  static Form Look(char32_t c) {
    Form f;
    f.known = true;
    const std::optional<uint8_t> b = platform::UnicodeToCp437(c);
    f.has_byte = b.has_value();
    f.byte = b.value_or(0);
    if (!f.has_byte || !UsableInFrame(f.byte)) f.near = Transliterate(c);
    return f;
  }
  std::vector<Form> slots_;
  Form other_;
};

// A UTF-8 line in code page 437, as Utf8ToCp437 gives it, of at most `max_chars` characters
// (0: all). Characters without a byte become "?"; with `translit`, those and the ones whose
// byte no frame can hold take their near form where there is one.
void ToCodePage(std::string_view utf8, bool translit, size_t max_chars, CharForms& forms,
                std::string* out_text, LineTally* tally) {
  // Written through a pointer into a buffer sized ahead: this runs for every character.
  std::string& out = *out_text;
  out.resize(utf8.size() + 16);
  char* o = out.data();
  size_t n = 0;
  auto room = [&](size_t need) {
    if (n + need > out.size()) {
      out.resize(2 * out.size() + need);
      o = out.data();
    }
  };
  const char* const p = utf8.data();
  const size_t size = utf8.size();
  size_t i = 0, chars = 0;
  while (i < size) {
    if (max_chars > 0 && chars == max_chars) {
      tally->dropped += KeptCharacters(reinterpret_cast<const uint8_t*>(p) + i, size - i, true);
      break;
    }
    ++chars;
    room(1);
    const auto ascii = static_cast<uint8_t>(p[i]);
    if (ascii < 0x80) {
      o[n++] = p[i++];
      continue;
    }
    const platform::Utf8Char c = platform::DecodeUtf8(utf8.substr(i));
    if (c.kind != platform::Utf8Char::Kind::kChar) {
      // Only where the line was cut inside a character.
      o[n++] = '?';
      ++tally->not_in_code_page;
      ++i;
      while (i < size && (static_cast<uint8_t>(p[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    i += c.length;
    const CharForms::Form& form = forms.Get(c.code_point);
    if (form.has_byte && UsableInFrame(form.byte)) {
      o[n++] = static_cast<char>(form.byte);
    } else if (translit && !form.near.empty()) {
      room(form.near.size());
      std::memcpy(o + n, form.near.data(), form.near.size());
      n += form.near.size();
      ++tally->near_forms;
    } else if (form.has_byte) {
      o[n++] = static_cast<char>(form.byte);  // removed with the control codes
    } else {
      o[n++] = '?';
      ++tally->not_in_code_page;
    }
  }
  out.resize(n);
}

// StripLine, counting what it removes; with `tabs` > 0 a tab goes on to the next stop.
void CleanLine(std::string_view bytes, int tabs, std::string* out_text, LineTally* tally) {
  std::string& out = *out_text;
  const size_t stops = tabs > 0 ? static_cast<size_t>(tabs) : 1;
  out.resize(bytes.size() * stops);
  char* const o = out.data();
  size_t n = 0, end = 0;  // bytes written; those up to the last that is no blank
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x20 && !IsMarker(b)) {
      o[n++] = ch;
      if (ch != ' ') end = n;
    } else if (b != '\t') {
      ++tally->controls;
    } else if (tabs > 0) {
      ++tally->tabs_expanded;
      do {
        o[n++] = ' ';
      } while (n % stops != 0);
    } else {
      ++tally->tabs;
    }
  }
  out.resize(end);
}

}  // namespace

void CutIntoFrames(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  const platform::DosFileSystem& fs = ui.platform().fs;

  s.link_file.WriteLine("0");
  s.link_file.Close();
  const std::string link_path = DocumentFile(s, ".LNK");
  if (const int rc = platform::ReplaceFile(fs, PassingLinkName(s), link_path); rc != 0) {
    throw IoError(rc, link_path);
  }
  std::replace(s.made_files.begin(), s.made_files.end(), PassingLinkName(s), link_path);

  const std::string location_path = DocumentFile(s, ".LOC");
  docstore::LocationFile locations;
  if (const int rc = locations.Create(fs, location_path); rc != 0) {
    throw IoError(rc, location_path);
  }
  s.made_files.push_back(location_path);
  locations.Write(0, 0);

  const std::string frame_path = DocumentFile(s, ".DOC");
  DosFile frames;
  if (const int rc = CreateFrameFile(fs, frame_path, &frames); rc != 0) {
    throw IoError(rc, frame_path);
  }
  s.made_files.push_back(frame_path);

  // A source that grows while it is read (a log being written) is read as it was now.
  const int64_t size = s.source.ByteSize();
  s.source.LimitReads(size);
  ui.ClrScr();
  ui.GotoXY(20, 7);
  ui.Write("Converting       : " + s.source_path);
  ui.GotoXY(20, 8);
  ui.Write("Number of Bytes  : " + NumberText(size));
  ui.GotoXY(20, 9);
  ui.Write("Writing Frame #  : ");
  const InputPos progress = Here(ui);
  platform::Platform& p = ui.platform();
  int64_t shown_at = p.clock.NowMs();
  if (s.show_screen) p.console.Present(p.screen);
  if (s.progress != nullptr) {
    *s.progress << "Converting       : " << s.source_path << "\n"
                << "Number of Bytes  : " << size << "\n";
  }

  // The frames are cut straight into their records, a batch of them at a time.
  platform::PageBuffer batch(kBatchFrames * kRecordSize);
  int in_batch = 0;
  uint8_t* record = batch.data();
  std::vector<uint8_t> first_frame(kRecordSize);  // its previous frame is known at the end
  int32_t frame_number = 1;
  int line_counter = 1;
  int lines_put = 0;  // lines 1 .. lines_put of the record under construction hold text

  auto put_line = [&](const uint8_t* text, size_t length) {
    docstore::EncodeFrameLine(record, line_counter,
                              std::string_view(reinterpret_cast<const char*>(text), length));
    lines_put = line_counter;
  };
  auto finish_record = [&](int line_count, int32_t prev, int32_t next) {
    for (int k = lines_put + 1; k <= docstore::kFrameLines; ++k) {
      docstore::EncodeBlankFrameLine(record, k);
    }
    docstore::EncodeFrameLinks(record, static_cast<int16_t>(line_count), prev, next);
    if (frame_number == 1) std::memcpy(first_frame.data(), record, kRecordSize);
    lines_put = 0;
    if (++in_batch == kBatchFrames) {
      frames.WriteBytes(batch.data(), batch.size());
      in_batch = 0;
    }
    record = batch.data() + static_cast<size_t>(in_batch) * kRecordSize;
  };
  auto complete_frame = [&] {
    finish_record(docstore::kFrameLines, frame_number == 1 ? 1 : frame_number - 1,
                  frame_number + 1);
    locations.Append(0);
    line_counter = 1;
    if (s.show_screen) {
      if (const int64_t now = p.clock.NowMs(); now - shown_at >= kProgressEveryMs) {
        shown_at = now;
        ui.GotoXY(progress.x, progress.y);
        ui.Write(NumberText(frame_number));
        p.console.Present(p.screen);
      }
    }
    ++frame_number;
  };
  auto next_line = [&] {
    if (++line_counter == docstore::kFrameLines + 1) complete_frame();
  };
  bool last_written = false;
  auto write_last_frame = [&] {
    finish_record(line_counter, frame_number - 1, 1);
    last_written = true;
  };

  // The plain cut: 78 characters, then at most 80 more on the next frame line.
  auto cut_line = [&](const uint8_t* line, size_t length, LineTally* tally) {
    if (length > static_cast<size_t>(kSplitAt)) {
      tally->cut = true;
      const size_t rest = length - kSplitAt;
      if (rest > docstore::kLineWidth)
        tally->dropped += static_cast<int64_t>(rest) - docstore::kLineWidth;
      put_line(line, kSplitAt);
      next_line();
      put_line(line + kSplitAt, std::min<size_t>(rest, docstore::kLineWidth));
    } else {
      put_line(line, length);
    }
  };
  // --wrap: at the last blank that leaves at most 78 characters on the frame line (or after
  // 78 when a word is longer), as many frame lines as the text needs.
  auto wrap_line = [&](const uint8_t* line, size_t length, LineTally* tally) {
    size_t start = 0;
    while (length - start > static_cast<size_t>(kSplitAt)) {
      tally->wrapped = true;
      size_t end = start + kSplitAt, next = end;
      for (size_t b = start + kSplitAt; b > start; --b) {
        if (line[b] != ' ') continue;
        size_t e = b;
        while (e > start && line[e - 1] == ' ') --e;
        if (e > start) {
          end = e;
          next = b;
        }
        break;
      }
      put_line(line + start, end - start);
      next_line();
      start = next;
      while (start < length && line[start] == ' ') ++start;
    }
    put_line(line + start, length - start);
  };

  ChangeReport& changes = s.changes;
  int64_t line_no = 0;
  auto commit = [&](const LineTally& t) {
    changes.Add(Change::kTabsRemoved, line_no, t.tabs);
    changes.Add(Change::kTabsExpanded, line_no, t.tabs_expanded);
    changes.Add(Change::kLinesCut, line_no, t.cut ? 1 : 0);
    changes.Add(Change::kLinesWrapped, line_no, t.wrapped ? 1 : 0);
    changes.Add(Change::kCharsDropped, line_no, t.dropped);
    changes.Add(Change::kNotInCodePage, line_no, t.not_in_code_page);
    changes.Add(Change::kTransliterated, line_no, t.near_forms);
    changes.Add(Change::kControlsRemoved, line_no, t.controls);
  };

  // The text is taken for the DOS code page until a byte from 128 up shows: then the rest
  // decides whether all of it is UTF-8 (what came before is ASCII, the same either way).
  enum class Kind { kAscii, kDos, kUtf8 } kind = Kind::kAscii;
  SourceText text(s.source);
  const CutOptions& options = s.options;
  uint8_t cut[kSourceLineMax];
  std::string raw, decoded, cleaned;
  CharForms forms;
  bool first_line = true;
  while (!last_written) {
    const uint8_t* line;
    size_t length = 0;
    LineTally tally;
    if (options.Any()) {
      const int64_t line_start = text.Offset();
      bool plain = true;
      if (!text.WholeLine(&raw, &plain)) break;
      if (plain) {
        length = raw.size();
        while (length > 0 && raw[length - 1] == ' ') --length;
        line = reinterpret_cast<const uint8_t*>(raw.data());
        if (!options.wrap && length > kSourceLineMax) {
          tally.dropped += KeptCharacters(line + kSourceLineMax, length - kSourceLineMax, false);
          length = kSourceLineMax;
          while (length > 0 && raw[length - 1] == ' ') --length;
        }
      } else {
        if (kind == Kind::kAscii) {
          const auto high = std::find_if(raw.begin(), raw.end(),
                                         [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
          if (high != raw.end()) {
            kind = text.RestIsUtf8(line_start + (high - raw.begin())) ? Kind::kUtf8 : Kind::kDos;
          }
        }
        std::string_view bytes = raw;
        if (kind == Kind::kUtf8) {
          if (first_line && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
          ToCodePage(bytes, options.translit, options.wrap ? 0 : kSourceLineMax, forms, &decoded,
                     &tally);
          bytes = decoded;
        } else if (!options.wrap && bytes.size() > kSourceLineMax) {
          tally.dropped +=
              KeptCharacters(reinterpret_cast<const uint8_t*>(bytes.data()) + kSourceLineMax,
                             bytes.size() - kSourceLineMax, false);
          bytes = bytes.substr(0, kSourceLineMax);
        }
        CleanLine(bytes, options.tabs, &cleaned, &tally);
        line = reinterpret_cast<const uint8_t*>(cleaned.data());
        length = cleaned.size();
      }
    } else if (kind == Kind::kUtf8) {
      int64_t passed = 0;
      if (!text.RawLine(&raw, kUtf8LineMax, &passed)) break;
      if (first_line && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
      ToCodePage(raw, false, kSourceLineMax, forms, &decoded, &tally);
      tally.dropped += passed;
      CleanLine(decoded, 0, &cleaned, &tally);
      line = reinterpret_cast<const uint8_t*>(cleaned.data());
      length = cleaned.size();
    } else {
      int64_t not_ascii_at = -1;
      const SourceText::Cut got =
          text.NextLine(kind == Kind::kAscii, cut, &length, &not_ascii_at, &tally);
      if (got == SourceText::Cut::kEnd) break;
      if (not_ascii_at >= 0) {
        kind = text.RestIsUtf8(not_ascii_at) ? Kind::kUtf8 : Kind::kDos;
        if (got == SourceText::Cut::kNotAscii) continue;  // cut again as the kind found says
      }
      while (length > 0 && cut[length - 1] == ' ') --length;
      line = cut;
    }
    first_line = false;
    ++line_no;
    if (options.wrap) {
      wrap_line(line, length, &tally);
    } else {
      cut_line(line, length, &tally);
    }
    commit(tally);
    if (text.AtEndOfText()) {
      write_last_frame();
      break;
    }
    next_line();
  }
  // An empty source still gets one empty frame, so the document opens like any other.
  if (!last_written) write_last_frame();
  if (in_batch > 0) frames.WriteBytes(batch.data(), static_cast<size_t>(in_batch) * kRecordSize);
  s.last_frame = frame_number;

  ui.GotoXY(progress.x, progress.y);
  ui.Write(NumberText(frame_number));
  ui.WriteLn();
  ui.WriteLn();
  docstore::EncodePrevFrame(first_frame.data(), frame_number);
  frames.Seek(1);
  frames.WriteRecord(first_frame.data());
  locations.Append(0);

  frames.Close();
  locations.Close();
  s.source.Close();
  s.marker.Drop(fs);
  if (s.progress != nullptr) {
    *s.progress << "Frames Written   : " << frame_number << "\n"
                << "Document         : " << DocumentFile(s, ".DOC") << "\n";
  }
  // What the text lost or gained on the way, on standard error in every run (a script reads
  // it there) and on the screen under the finished message.
  const std::vector<std::string> report = s.changes.Lines();
  for (const std::string& line : report) platform::ReportAtEnd(s.source_path + ": " + line);
  if (s.unattended) return;
  if (!report.empty()) {
    ui.GotoXY(3, kReportRow);
    ui.Write("Changed in the text:");
    int row = kReportRow + 1;
    for (const std::string& line : report) {
      ui.GotoXY(5, row++);
      ui.Write(strings::LeftText(line, platform::TextScreen::kCols - 5));
    }
  }
  ui.GotoXY(20, 13);
  ui.Write("Finished - Press A Key To Continue");
  ui.WaitKey();
}

}  // namespace fv::convert
