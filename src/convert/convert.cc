#include "convert/convert.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/config.h"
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
// character cut by the end of a piece waits for the next one.
class Utf8Scanner {
 public:
  void Feed(std::string_view bytes) {
    if (!valid_) return;
    pending_.append(bytes);
    size_t i = 0;
    while (i < pending_.size()) {
      const platform::Utf8Char c = platform::DecodeUtf8(std::string_view(pending_).substr(i));
      if (c.kind == platform::Utf8Char::Kind::kIncomplete) break;
      if (c.kind == platform::Utf8Char::Kind::kBroken) {
        valid_ = false;
        return;
      }
      if (c.code_point >= 0x80) non_ascii_ = true;
      i += c.length;
    }
    pending_.erase(0, i);
  }
  bool IsUtf8Text() const { return valid_ && pending_.empty() && non_ascii_; }
  bool Failed() const { return !valid_; }

 private:
  bool valid_ = true;
  bool non_ascii_ = false;
  std::string pending_;  // the start of a character cut by the end of a piece
};

// Host text files are mostly UTF-8 nowadays; frames hold code page 437. A file is taken as
// UTF-8 only when all of it is well-formed UTF-8 with some non-ASCII text, so a file
// written in the DOS code page keeps its bytes.
bool SourceIsUtf8(const platform::DosFileSystem& fs, const std::string& path, int64_t size) {
  DosFile f;
  if (f.Open(fs, path, OpenMode::kRead) != 0) return false;
  f.LimitReads(size);
  Utf8Scanner scanner;
  std::vector<char> buf(1 << 16);
  size_t n;
  while ((n = f.ReadBytes(buf.data(), buf.size())) > 0 && !scanner.Failed()) {
    scanner.Feed(std::string_view(buf.data(), n));
  }
  return scanner.IsUtf8Text();
}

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
  std::optional<std::string> answer = std::move(given);
  given.reset();
  if (answer) ui.PutText(ui.WhereX(), ui.WhereY(), *answer);
  return answer;
}

// The end of the source text. Old DOS editors close a text file with Ctrl-Z after its last
// line end; that mark is no line of the text, so it must not add an empty frame line.
bool AtEndOfText(DosFile& source, int64_t size) {
  if (source.AtEof()) return true;
  constexpr int64_t kMarkRunMax = 512;
  const int64_t at = source.Position();
  if (size - at > kMarkRunMax) return false;
  std::string rest(static_cast<size_t>(size - at), '\0');
  rest.resize(source.ReadBytes(rest.data(), rest.size()));
  source.Seek(at);
  return rest.find_first_not_of('\x1A') == std::string::npos;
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

int RunConvert(platform::Platform& p, const platform::Args& args) {
  ConvertState s(p);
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
      ui.ReadField(path, kSourceFieldMax, 1);
    }
    if (path.empty()) return s.unattended ? Fail(s, "the text file's name is empty") : false;

    // A typed path is cut as DOS cuts it; one from a script is taken whole.
    s.source_path = fs.ExpandPath(given ? path : strings::LeftText(path, 79));
    const platform::PathParts parts = platform::DosFileSystem::SplitPath(s.source_path);
    s.base_name = strings::LeftText(parts.name, 8);
    // A directory opens on the host but cannot be read as text; DOS refuses it the same way.
    int rc = platform::DirectoryExists(fs, s.source_path)
                 ? platform::dos::kAccessDenied
                 : s.source.Open(fs, s.source_path, OpenMode::kRead);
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
    ui.ReadField(s.description, kDescriptionMax, 1);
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
      ui.ReadField(dir, kDirectoryMax, 1);
    }
    if (dir.empty()) return s.unattended ? Fail(s, "the folder is empty") : false;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    s.directory = dir;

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
    if (s.link_file.Create(fs, DocumentFile(s, ".LNK")) == 0) {
      s.made_files.push_back(DocumentFile(s, ".LNK"));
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
  docstore::Catalogue catalogue;
  const int rc = catalogue.Open(fs);
  if (rc == platform::dos::kFileNotFound) {
    if (catalogue.Create(fs) != 0) {
      // Nothing is registered, so the empty link file made for the document goes too.
      s.link_file.Close();
      platform::EraseFile(fs, DocumentFile(s, ".LNK"));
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
  catalogue.Write(record, NewEntry(s));
  catalogue.Close();
  return true;
}

void WriteHeaderFrame(docstore::FrameFile& frames) { frames.Write(0, docstore::HeaderFrame()); }

void CutIntoFrames(ConvertState& s) {
  toolkit::Ui& ui = s.ui;
  const platform::DosFileSystem& fs = ui.platform().fs;

  s.link_file.WriteLine("0");
  s.link_file.Close();

  const std::string location_path = DocumentFile(s, ".LOC");
  docstore::LocationFile locations;
  if (const int rc = locations.Create(fs, location_path); rc != 0) {
    throw IoError(rc, location_path);
  }
  s.made_files.push_back(location_path);
  locations.Write(0, 0);

  const std::string frame_path = DocumentFile(s, ".DOC");
  docstore::FrameFile frames;
  if (const int rc = frames.Create(fs, frame_path); rc != 0) throw IoError(rc, frame_path);
  s.made_files.push_back(frame_path);
  WriteHeaderFrame(frames);

  // A source that grows while it is read (a log being written) is read as it was now.
  const int64_t size = s.source.ByteSize();
  s.source.LimitReads(size);
  const bool utf8 = SourceIsUtf8(fs, s.source_path, size);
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

  docstore::FrameRecord frame;
  int32_t frame_number = 1;
  int line_counter = 1;
  bool first_line = true;

  auto complete_frame = [&] {
    frame.line_count = docstore::kFrameLines;
    frame.prev_frame = frame_number == 1 ? 1 : frame_number - 1;
    frame.next_frame = frame_number + 1;
    frames.Write(frame_number, frame);
    locations.Append(0);
    frame = docstore::FrameRecord();
    line_counter = 1;
    ui.GotoXY(progress.x, progress.y);
    ui.Write(NumberText(frame_number));
    if (const int64_t now = p.clock.NowMs(); now - shown_at >= kProgressEveryMs && s.show_screen) {
      shown_at = now;
      p.console.Present(p.screen);
    }
    ++frame_number;
  };
  auto write_last_frame = [&] {
    frame.line_count = static_cast<int16_t>(line_counter);
    frame.prev_frame = frame_number - 1;
    frame.next_frame = 1;
    frames.Write(frame_number, frame);
  };

  std::string raw;
  bool any_line = false;
  while (s.source.ReadLine(&raw, utf8 ? kUtf8LineMax : kSourceLineMax)) {
    any_line = true;
    if (utf8) {
      if (first_line && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
      raw = strings::LeftText(platform::Utf8ToCp437(raw), kSourceLineMax);
    }
    first_line = false;
    const std::string line = StripLine(raw);
    if (line.size() > static_cast<size_t>(kSplitAt)) {
      frame.lines[line_counter - 1] = line.substr(0, kSplitAt);
      if (++line_counter == docstore::kFrameLines + 1) complete_frame();
      frame.lines[line_counter - 1] = line.substr(kSplitAt, docstore::kLineWidth);
    } else {
      frame.lines[line_counter - 1] = line;
    }
    if (AtEndOfText(s.source, size)) {
      write_last_frame();
      break;
    }
    if (++line_counter == docstore::kFrameLines + 1) complete_frame();
  }
  // An empty source still gets one empty frame, so the document opens like any other.
  if (!any_line) write_last_frame();
  s.last_frame = frame_number;

  ui.GotoXY(progress.x, progress.y);
  ui.Write(NumberText(frame_number));
  ui.WriteLn();
  ui.WriteLn();
  docstore::FrameRecord first = frames.Read(1);
  first.prev_frame = frame_number;
  frames.Write(1, first);
  locations.Append(0);

  frames.Close();
  locations.Close();
  s.source.Close();
  if (s.progress != nullptr) {
    *s.progress << "Frames Written   : " << frame_number << "\n"
                << "Document         : " << DocumentFile(s, ".DOC") << "\n";
  }
  if (s.unattended) return;
  ui.GotoXY(20, 13);
  ui.Write("Finished - Press A Key To Continue");
  ui.WaitKey();
}

}  // namespace fv::convert
