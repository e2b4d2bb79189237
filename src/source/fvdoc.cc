// fvdoc: compile, decompile and check documents, and start a new installation.
#include "source/fvdoc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/folders.h"
#include "docstore/journal.h"
#include "docstore/registration.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/orderly_end.h"
#include "platform/shell_child.h"
#include "source/grep.h"
#include "source/install.h"
#include "source/source.h"
#include "strings/strings.h"

#ifndef FV_INSTALL_DATADIR
#define FV_INSTALL_DATADIR ""
#endif
#ifndef FV_BUILD_DATADIR
#define FV_BUILD_DATADIR ""
#endif

namespace fv::source {

namespace {

namespace stdfs = std::filesystem;

// The address of an array is a constant, so this pointer is set before any code runs, although the
// array itself is defined further down.
const char* const kUsage = kFvdocUsage;

}  // namespace

const char kFvdocUsage[] =
    "Usage: fvdoc compile SOURCE [-o FOLDER] [--name BASE] [--register [DESCRIPTION]]\n"
    "                    [--translit]\n"
    "       fvdoc decompile DOC\n"
    "       fvdoc check [--repair] [DOC]\n"
    "       fvdoc relocate OLDFOLDER\n"
    "       fvdoc init FOLDER\n"
    "       fvdoc export FOLDER\n"
    "       fvdoc build FOLDER -o INSTALLATION\n"
    "       fvdoc html -o SITE [DOC...]\n"
    "       fvdoc grep [-s] TEXT\n";

// Gives the text, the number, then the file, as in "file not found (DOS error 2) on X.DOC".
// CheckCommand builds its own message because it names the file first.
std::string ErrorText(const platform::IoError& e) {
  return platform::DosErrorText(e.code()) + " (DOS error " + std::to_string(e.code()) + ") on " +
         e.file();
}

// Both names are expanded to full paths before they are compared, so a relative name matches a
// full one, and case is ignored as in DOS: docs\a.doc and DOCS\A.DOC are the same file.
bool SameFile(const platform::DosFileSystem& fs, std::string_view a, std::string_view b) {
  return platform::EqualIgnoreCase(fs.ExpandPath(a), fs.ExpandPath(b));
}

namespace {

// An empty folder stays empty and so means the current one; a lone backslash would mean the root.
// Otherwise the result ends in a backslash, so a file name can be appended directly: "out/docs"
// becomes "out\docs\".
std::string DosFolder(std::string folder) {
  if (folder.empty()) return "";
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

// The last line of a check: "3 documents, 0 problems".
std::string CheckSummary(int64_t documents, size_t findings) {
  return strings::Counted(documents, "document") + ", " +
         strings::Counted(static_cast<int64_t>(findings), "problem") + "\n";
}

// A document named on the command line: a frame file, or a catalogue record number.
struct NamedDocument {
  DocumentFiles files;
  // Empty when the catalogue does not list the document. Callers then work from the file names
  // alone.
  std::optional<docstore::CatalogueEntry> entry;
  std::string name;  // for messages
};

DocumentFiles FilesOfEntry(const docstore::CatalogueEntry& e) {
  return {docstore::FrameFilePath(e), docstore::LinkFilePath(e), docstore::LocationFilePath(e),
          docstore::IndexFilePath(e)};
}

// The live catalogue entries with their record numbers; false without a catalogue.
bool ReadCatalogue(const platform::DosFileSystem& fs,
                   std::vector<std::pair<int32_t, docstore::CatalogueEntry>>* entries) {
  docstore::Catalogue catalogue;
  // The caller's list is left as it was, so an empty list with a true result means a catalogue
  // without live documents.
  if (catalogue.OpenReadOnly(fs) != 0) return false;
  const int32_t count = catalogue.Count();
  // Documents are numbered from 1 and the count is an exclusive limit: a count of 4 gives records
  // 1, 2 and 3.
  for (int32_t n = 1; n < count; ++n) {
    docstore::CatalogueEntry e = catalogue.Read(n);
    // The number is kept beside the entry because skipping deleted records breaks the match with
    // the list position: with record 2 deleted, record 3 stands at index 1.
    if (!docstore::IsDeleted(e)) entries->emplace_back(n, std::move(e));
  }
  catalogue.Close();
  return true;
}

// Turns a command line argument into a set of files and, where there is one, a catalogue entry. A
// record number that cannot be found is reported here and gives no value; a file name is accepted
// without a test that the file exists, so a missing one shows up when the caller reads it.
std::optional<NamedDocument> Resolve(const platform::DosFileSystem& fs, const std::string& arg,
                                     std::ostream& err) {
  std::vector<std::pair<int32_t, docstore::CatalogueEntry>> entries;
  const bool has_catalogue = ReadCatalogue(fs, &entries);
  NamedDocument d;
  d.name = arg;
  const bool digits = !arg.empty() && std::all_of(arg.begin(), arg.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
  // A file wins over a record number: if the folder holds a file called 12, "12" means that file
  // and not record 12.
  if (digits && !platform::FileExists(fs, arg)) {
    const int32_t record = strings::TextToNumber(arg);
    for (auto& [n, e] : entries) {
      if (n != record) continue;
      d.files = FilesOfEntry(e);
      d.entry = e;
      // Messages name the frame file rather than the number that was typed.
      d.name = d.files.frame;
      return d;
    }
    err << "fvdoc: "
        << (has_catalogue ? "the catalogue has no document " + arg
                          : "no file " + arg + " and no catalogue (docfiles.fv)")
        << "\n";
    return std::nullopt;
  }
  // The side files are first derived from the frame file's own name. A matching catalogue entry
  // below replaces them, since its base name may differ from that of the frame file.
  d.files = FilesOfFrameFile(fs, arg);
  for (auto& [n, e] : entries) {
    if (SameFile(fs, docstore::FrameFilePath(e), arg)) {
      d.entry = e;
      d.files = FilesOfEntry(e);
      // The frame file keeps the spelling the user gave; only the side files come from the entry.
      d.files.frame = arg;
      break;
    }
  }
  return d;
}

// Reads the options, then the source, then writes the document's files and, if asked, its
// catalogue entry. Returns 0 when the document is written, 1 when the source has errors and 2 for
// a wrong command line, an unusable name or a failure to read or write.
int Compile(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
            const platform::Args& args) {
  std::vector<std::string> positional;
  std::string folder, base;
  bool reg = false, translit = false;
  size_t reg_at = 0;  // positionals seen before --register
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but stands last fails this test and is refused below as
    // unknown.
    if ((a == "-o" || a == "--name") && i + 1 < args.size()) {
      (a == "-o" ? folder : base) = args[++i];
    } else if (a == "--register") {
      reg = true;
      reg_at = positional.size();
    } else if (a == "--translit") {
      translit = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "fvdoc: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  std::string description;
  bool has_description = false;
  // With one positional, --register has no word of its own, and the description is taken from the
  // source further down.
  if (reg && positional.size() == 2) {
    // The word after --register is its description.
    has_description = true;
    // In "a.src --register Text" reg_at is 1 and in "--register Text a.src" it is 0, and both pick
    // Text. In "a.src Text --register" reg_at is 2, past the end, so index 1 is used, which is
    // Text again. The erase below must use the same index, so that the source path is what
    // remains.
    description = positional[reg_at < positional.size() ? reg_at : 1];
    positional.erase(positional.begin() +
                     static_cast<long>(reg_at < positional.size() ? reg_at : 1));
  }
  if (positional.size() != 1) {
    err << kUsage;
    return 2;
  }
  const std::string& source_path = positional[0];
  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    err << "fvdoc: cannot read " << source_path << "\n";
    return 2;
  }
  // Without --name the document is called after its source: docs/manual.src gives "manual".
  if (base.empty()) base = stdfs::path(source_path).stem().string();
  // The result is only noted here. It is reported after the source's own errors, so a source with
  // both faults shows its errors first.
  const bool base_ok =
      !(base.empty() || base.size() > 8 || base.find_first_of("./\\:*? ") != std::string::npos);
  // A first reading finds the frames and their names, so that a second writes each frame as
  // it is finished and holds none; a source with a @raw block is read whole.
  const SourceOutline outline = OutlineSource(in);
  const bool streamed = outline.frames > 0 && !outline.has_raw;
  // The outline has read the stream towards its end, and seekg does nothing on a stream in a
  // failed state, so the state is cleared before rewinding.
  in.clear();
  in.seekg(0);
  // A signal waits until the files and the entry are written, which it would leave apart.
  std::optional<platform::HeldEndingSignals> held;
  std::optional<StreamedWriter> writer;  // goes before `held`: its temporary files first
  // The first write error is kept rather than thrown through the parser. Parsing goes on, so
  // errors in the source are still found and are reported ahead of it.
  std::optional<platform::IoError> write_error;
  bool made_folder = false;
  std::string dir;
  DocumentFiles files;
  ParseResult parsed;
  size_t frame_count = 0;
  if (streamed) {
    if (base_ok) {
      std::error_code ec;
      if (!folder.empty() && !stdfs::exists(folder, ec)) {
        // True only if a folder was really created, so give_up does not touch one that was there
        // before.
        made_folder = stdfs::create_directories(folder, ec);
      }
      dir = DosFolder(folder);
      files = FilesFor(dir, base);
      // Signals are held before the writer exists, so no temporary file is made while a signal
      // could still end the program.
      held.emplace();
      writer.emplace(fs, files);
      try {
        writer->Begin();
      } catch (const platform::IoError& e) {
        write_error = e;
      }
    }
    // The source is parsed even with an unusable base name. There is no writer then, and the
    // callback drops each frame.
    parsed = ParseSourceStream(
        in, outline, {.translit = translit},
        [&](int32_t n, const docstore::FrameRecord& r, const std::vector<std::string>& group) {
          if (!writer || write_error) return;
          try {
            writer->Frame(n, r, group);
          } catch (const platform::IoError& e) {
            write_error = e;
          }
        });
    // The frames went to the callback one by one, so the count comes from the outline and not from
    // the parsed document.
    frame_count = static_cast<size_t>(outline.frames);
  } else {
    std::ostringstream text;
    text << in.rdbuf();
    parsed = ParseSource(text.str(), {.translit = translit});
    frame_count = parsed.doc.frames.size();
  }
  // Nothing is left of a compile that writes nothing: the temporary files and a folder made
  // for them go.
  auto give_up = [&] {
    // The writer goes first: remove deletes a folder only when it is empty, so the temporary files
    // must be gone by then. A failure to remove it is ignored.
    writer.reset();
    if (made_folder) {
      std::error_code ec;
      stdfs::remove(folder, ec);
    }
  };
  if (!parsed.errors.empty()) {
    give_up();
    for (const Diagnostic& d : parsed.errors) {
      err << source_path << ":" << d.line << ":" << d.col << ": " << d.message << "\n";
    }
    return 1;
  }
  // No give_up is needed here, because a writer and a folder are made above only for a usable base
  // name.
  if (!base_ok) {
    err << "fvdoc: the base name \"" << base
        << "\" is not a DOS name of 1 to 8 characters (choose one with --name)\n";
    return 2;
  }
  // A description on the command line takes precedence over the @description of the source.
  if (reg && !has_description) description = parsed.doc.description;
  if (reg && description.empty()) {
    give_up();
    err << "fvdoc: --register needs a description (give one, or write @description in the "
           "source)\n";
    return 2;
  }
  // A source that was read whole has made nothing on disk so far. Its folder is created only now,
  // when the source, the name and the description have passed.
  if (!streamed) {
    if (!folder.empty()) {
      std::error_code ec;
      stdfs::create_directories(folder, ec);
    }
    dir = DosFolder(folder);
    files = FilesFor(dir, base);
  }
  // The name for messages, with the folder as the host writes it. Joining with "" adds the closing
  // separator, so "out" becomes "out/" before the file name.
  const std::string shown = (folder.empty() ? "" : (stdfs::path(folder) / "").string()) +
                            platform::DosFileSystem::SplitPath(files.frame).name +
                            platform::DosFileSystem::SplitPath(files.frame).ext;
  try {
    // A streamed compile already holds the signals; a source read whole needs them held only from
    // here, where writing starts.
    if (!held) held.emplace();
    // Thrown again inside the try, so an error met while streaming gets the same message and
    // status as one met below.
    if (write_error) throw *write_error;
    if (writer) {
      writer->Finish(parsed.doc, static_cast<int32_t>(frame_count));
    } else {
      WriteCompiled(fs, parsed.doc, files);
    }
    if (reg) {
      docstore::CatalogueEntry e;
      e.description = description;
      // An entry needs a folder even when no -o was given; ".\" stands for the current one.
      e.directory = dir.empty() ? ".\\" : dir;
      e.frame_file = platform::DosFileSystem::SplitPath(files.frame).name +
                     platform::DosFileSystem::SplitPath(files.frame).ext;
      e.base_name = base;
      e.start_frame = parsed.doc.start_frame;
      // From finding the record until the entry is on disk, no other program registers.
      const platform::FileLock registering = docstore::LockCatalogue(fs);
      docstore::WithdrawAbandonedDocuments(fs, /*locked=*/true);
      docstore::Catalogue catalogue;
      // Stays -1 until a record for the same frame file is found, which also ends the search loop.
      int32_t record = -1;
      // A catalogue that does not open is no error yet: the record stays -1 and
      // RecordForNewDocument is asked for one.
      if (catalogue.Open(fs) == 0) {
        // Compiling the same document again updates its entry rather than adding another.
        const int32_t count = catalogue.Count();
        for (int32_t n = 1; n < count && record < 0; ++n) {
          const docstore::CatalogueEntry old = catalogue.Read(n);
          if (!docstore::IsDeleted(old) &&
              SameFile(fs, docstore::FrameFilePath(old), files.frame)) {
            record = n;
          }
        }
        catalogue.Close();
      }
      if (record < 0) record = docstore::RecordForNewDocument(catalogue, fs);
      // After an update the search has closed the catalogue, so it is opened again for writing.
      // The test also covers a catalogue that is still open at this point.
      if (!catalogue.is_open()) {
        if (const int rc = catalogue.Open(fs); rc != 0)
          throw platform::IoError(rc, docstore::kCatalogueName);
      }
      catalogue.Write(record, e);
      catalogue.Close();
      out << "fvdoc: " << shown << ": " << strings::Counted(frame_count, "frame")
          << ", catalogue record " << record << "\n";
    } else {
      out << "fvdoc: " << shown << ": " << strings::Counted(frame_count, "frame") << "\n";
    }
  } catch (const platform::IoError& e) {
    err << "fvdoc: " << ErrorText(e) << "\n";
    return 2;
  }
  // The writer ends before the signals are released, so a waiting signal cannot arrive while its
  // temporary files are still there.
  writer.reset();
  held.reset();
  if (parsed.near_forms > 0) {
    err << "fvdoc: " << source_path << ": " << parsed.near_forms << " character"
        << (parsed.near_forms == 1 ? "" : "s") << " written in a near form, at line"
        << (parsed.near_form_lines.size() == 1 ? "" : "s");
    for (size_t i = 0; i < parsed.near_form_lines.size(); ++i) {
      err << (i == 0 ? " " : ", ") << parsed.near_form_lines[i];
    }
    err << "\n";
  }
  return 0;
}

// The source text goes to out and the warnings to err, so redirected output holds only the source.
// Returns 0 without warnings, 1 with some and 2 when the document cannot be found or read.
int DecompileCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                     const platform::Args& args) {
  if (args.size() != 2) {
    err << kUsage;
    return 2;
  }
  const std::optional<NamedDocument> doc = Resolve(fs, args[1], err);
  if (!doc) return 2;
  try {
    const std::vector<std::string> warnings =
        DecompileTo(fs, doc->files, doc->entry ? &*doc->entry : nullptr, out);
    for (const std::string& w : warnings) err << "fvdoc: " << doc->name << ": " << w << "\n";
    return warnings.empty() ? 0 : 1;
  } catch (const platform::IoError& e) {
    err << "fvdoc: cannot read " << doc->name << ": " << ErrorText(e) << "\n";
    return 2;
  }
}

// The entry of a document named by its frame file alone: its side files' folder and name.
docstore::CatalogueEntry EntryOfFiles(const DocumentFiles& files) {
  const platform::PathParts frame = platform::DosFileSystem::SplitPath(files.frame);
  docstore::CatalogueEntry e;
  e.directory = frame.dir;
  e.frame_file = frame.name + frame.ext;
  // The base name comes from the link file, since the side files may be named differently from the
  // frame file.
  e.base_name = platform::DosFileSystem::SplitPath(files.link).name;
  return e;
}

constexpr char kInterrupted[] =
    "an editing session was interrupted; fvedit, or fvdoc check --repair, finishes it";

// A journal beside the document that no editor holds is a session that did not end. With
// `repair` it is carried out, under the document's lock, before the document is checked.
// Returns the findings (0 or 1); throws IoError when the journal cannot be carried out.
size_t CheckSession(const platform::DosFileSystem& fs, const docstore::CatalogueEntry& e,
                    const std::string& name, bool repair, std::ostream& out, std::ostream& err) {
  if (!docstore::JournalExists(fs, e)) return 0;
  // Declared at this level so that the lock lasts until the function returns, and so covers the
  // whole repair.
  platform::FileLock lock;
  const platform::LockResult locked = docstore::LockDocument(fs, e, &lock);
  if (locked == platform::LockResult::kHeld) {
    // The journal of a session that is still going on.
    if (!repair) return 0;
    err << "fvdoc: " << name << ": an editor has the document open; it is not repaired\n";
    return 1;
  }
  // A check without repair changes nothing and reports the journal as one finding, whether or not
  // the lock was obtained.
  if (!repair) {
    out << name << ": " << kInterrupted << "\n";
    return 1;
  }
  // Repair goes ahead only with the lock really held. Otherwise an editor could open the document
  // while its journal is being carried out.
  if (locked != platform::LockResult::kLocked) {
    err << "fvdoc: " << name
        << ": the document cannot be locked against editors; it is not repaired\n";
    out << name << ": " << kInterrupted << "\n";
    return 1;
  }
  if (docstore::CompleteInterruptedSession(fs, e)) {
    out << name << ": the interrupted editing session is finished\n";
  }
  return 0;
}

// Checks one named document or, without a name, every live entry of the catalogue. Returns 0
// without findings, 1 with some and 2 when the check could not be carried out.
int CheckCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                 const platform::Args& args) {
  bool repair = false;
  std::vector<std::string> named;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--repair") {
      repair = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "fvdoc: unknown option " << args[i] << "\n" << kUsage;
      return 2;
    } else {
      named.push_back(args[i]);
    }
  }
  if (named.size() > 1) {
    err << kUsage;
    return 2;
  }
  std::vector<std::pair<int32_t, docstore::CatalogueEntry>> entries;
  const bool has_catalogue = ReadCatalogue(fs, &entries);
  std::vector<std::string> descriptions;
  for (const auto& [n, e] : entries) descriptions.push_back(e.description);
  // Null says there is no catalogue to compare with, which differs from a catalogue that lists no
  // documents.
  const std::vector<std::string>* known = has_catalogue ? &descriptions : nullptr;
  size_t findings = 0;
  try {
    if (named.size() == 1) {
      const std::optional<NamedDocument> doc = Resolve(fs, named[0], err);
      if (!doc) return 2;
      // The session is dealt with first, so that with --repair CheckDocument reads the finished
      // files.
      findings += CheckSession(fs, doc->entry ? *doc->entry : EntryOfFiles(doc->files), doc->name,
                               repair, out, err);
      for (const std::string& f : CheckDocument(fs, doc->files, known)) {
        out << doc->name << ": " << f << "\n";
        ++findings;
      }
      out << CheckSummary(1, findings);
      return findings == 0 ? 0 : 1;
    }
    if (!has_catalogue) {
      err << "fvdoc: no catalogue (docfiles.fv) in this folder\n";
      return 2;
    }
    for (const auto& [n, e] : entries) {
      const DocumentFiles files = FilesOfEntry(e);
      const std::string name = "document " + std::to_string(n) + " (" + files.frame + ")";
      // Such a folder stays behind when the installation is moved or copied.
      if (docstore::OutsideInstallation(fs, e.directory)) {
        out << name << ": the folder " << platform::Cp437ToUtf8(e.directory)
            << " lies outside the installation, which cannot be moved without it\n";
        ++findings;
      }
      if (!platform::FileExists(fs, files.frame)) {
        out << name << ": the frame file " << files.frame << " is missing\n";
        ++findings;
        // Without a frame file there is nothing more to check, so the document counts one finding
        // for it and the loop moves on.
        continue;
      }
      findings += CheckSession(fs, e, name, repair, out, err);
      for (const std::string& f : CheckDocument(fs, files, known)) {
        out << name << ": " << f << "\n";
        ++findings;
      }
    }
  } catch (const platform::IoError& e) {
    // The file first, as the reader and grep name it: "DOCS/X.DOC: file not found".
    err << "fvdoc: cannot " << (repair ? "repair or read " : "read ") << e.file() << ": "
        << platform::DosErrorText(e.code()) << " (DOS error " << e.code() << ")\n";
    return 2;
  }
  out << CheckSummary(static_cast<int64_t>(entries.size()), findings);
  return findings == 0 ? 0 : 1;
}

// fvdoc relocate OLDFOLDER: the folders of the catalogue that lie in the installation's old
// place become relative to it.
int RelocateCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                    const platform::Args& args) {
  // A leading dash is refused, so a mistyped option is not taken for a folder.
  if (args.size() != 2 || args[1].empty() || args[1][0] == '-') {
    err << kUsage;
    return 2;
  }
  try {
    // An old place named from here ("../old") means the full path it names.
    const std::string old_place =
        docstore::IsAbsoluteFolder(args[1]) ? args[1] : fs.ExpandPath(args[1]);
    const int32_t changed = docstore::RelocateCatalogue(fs, old_place);
    // kDocumentsInUse is a special result in place of a count, so it must be tested before the
    // number is printed.
    if (changed == docstore::kDocumentsInUse) {
      err << "fvdoc: a document of this installation is being edited: relocate when the "
             "editors have ended; the catalogue is as it was\n";
      return 2;
    }
    out << "fvdoc: " << strings::Counted(changed, "folder")
        << " made relative to the installation\n";
  } catch (const platform::IoError& e) {
    err << "fvdoc: " << ErrorText(e) << "; the catalogue is as it was\n";
    return 2;
  }
  return 0;
}

// Creates a catalogue, a default configuration and copies of the help documents in a folder.
// Everything that can be refused early, an existing catalogue or missing help, is tested before
// the folder is made, so such a refusal leaves nothing behind.
int Init(platform::DosFileSystem& fs, const platform::Environment& env, std::ostream& out,
         std::ostream& err, const platform::Args& args) {
  if (args.size() != 2) {
    err << kUsage;
    return 2;
  }
  const stdfs::path folder = args[1];
  if (stdfs::exists(folder / docstore::kCatalogueName)) {
    err << "fvdoc: " << args[1] << " already holds an installation (docfiles.fv)\n";
    return 1;
  }
  const std::string help = HelpFolder(env);
  std::vector<stdfs::path> help_files;
  for (const char* name : kHelpNames) {
    for (const char* ext : {".doc", ".lnk", ".loc", ".ndx"}) {
      const stdfs::path p = stdfs::path(help) / (std::string(name) + ext);
      if (!help.empty() && stdfs::exists(p)) {
        help_files.push_back(p);
      } else if (std::string(ext) != ".ndx") {
        err << "fvdoc: the help document " << name << ".doc is not installed"
            << (help.empty() ? "" : " in " + help) << " (set FV_HELP_DIR)\n";
        return 2;
      }
    }
  }
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  // Remembered because the catalogue and the configuration are created in the current folder,
  // which has to change for this.
  const std::string previous = fs.CurrentDir();
  if (ec || fs.ChangeDir(args[1]) != 0) {
    err << "fvdoc: cannot use the folder " << args[1] << "\n";
    return 2;
  }
  int status = 0;
  try {
    docstore::Catalogue catalogue;
    if (const int rc = catalogue.Create(fs); rc != 0) throw platform::IoError(rc, "docfiles.fv");
    catalogue.Close();
    if (const int rc = docstore::WriteConfig(fs, docstore::Colors{}); rc != 0) {
      throw platform::IoError(rc, "FV.CFG");
    }
    for (const stdfs::path& p : help_files) {
      stdfs::copy_file(p, p.filename(), stdfs::copy_options::overwrite_existing, ec);
      if (ec) throw platform::IoError(platform::DosErrorFromErrno(ec.value()), p.string());
    }
    out << "fvdoc: a new installation in " << args[1] << "\n";
  } catch (const platform::IoError& e) {
    err << "fvdoc: " << ErrorText(e) << "\n";
    status = 2;
  }
  // Reached after success and after a reported IoError alike, so the caller gets its current
  // folder back in both cases.
  fs.ChangeDir(previous);
  return status;
}

}  // namespace

// FV_HELP_DIR takes precedence over the installed folder. Init treats an empty result as no help
// folder at all.
std::string HelpFolder(const platform::Environment& env) {
  if (const std::optional<std::string> set = env.Get("FV_HELP_DIR")) return *set;
  return platform::InstalledHelpFolder();
}

// The first argument selects the command, and the full list is passed on, so each command finds
// its own arguments from index 1. A missing or unknown command prints the usage on err and returns
// 2.
int RunFvdoc(platform::DosFileSystem& fs, const platform::Environment& env, std::ostream& out,
             std::ostream& err, const platform::Args& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command == "compile") return Compile(fs, out, err, args);
  if (command == "decompile") return DecompileCommand(fs, out, err, args);
  if (command == "check") return CheckCommand(fs, out, err, args);
  if (command == "relocate") return RelocateCommand(fs, out, err, args);
  if (command == "init") return Init(fs, env, out, err, args);
  if (command == "export") return ExportCommand(fs, out, err, args);
  if (command == "build") return BuildCommand(fs, out, err, args);
  if (command == "html") return HtmlCommand(fs, out, err, args);
  if (command == "grep") return GrepCommand(fs, env, out, err, args);
  err << kUsage;
  return 2;
}

}  // namespace fv::source
