// fvdoc export and fvdoc build: an installation as a folder of sources and a manifest, and
// back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/links.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/orderly_end.h"
#include "source/install.h"
#include "source/source.h"
#include "source/text.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

namespace stdfs = std::filesystem;

// The cast to unsigned char matters because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits on runs of white space, so no manifest field can contain a blank and the number of words
// is the number of fields.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A file written whole under a temporary name, then put in place.
void WriteWhole(const stdfs::path& path, const std::string& bytes) {
  // The temporary file sits beside its target, so the rename stays within one folder and a reader
  // sees either the old file or the whole new one.
  const stdfs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out write errors that buffering would hide, so the test below decides
    // whether the old file may be replaced. The block then closes the stream before the rename.
    out.flush();
    if (!out) {
      std::error_code ec;
      stdfs::remove(tmp, ec);
      throw platform::IoError(29, path.string());  // write fault
    }
  }
  std::error_code ec;
  stdfs::rename(tmp, path, ec);
  if (ec) throw platform::IoError(platform::DosErrorFromErrno(ec.value()), path.string());
}

bool ValidDirectory(const std::string& dir) {
  if (dir.empty() || dir.back() != '\\' || dir.find(':') != std::string::npos || dir[0] == '\\')
    return false;
  // A source folder never writes outside the installation it builds.
  size_t start = 0;
  while (start < dir.size()) {
    const size_t end = dir.find('\\', start);
    if (dir.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// The line and column of the source's document link to `description`, for its message.
std::pair<int, int> FindDocumentLink(std::string_view source, const std::string& description) {
  const std::string needle = "{=" + text::Render(description, text::Context::kCommand) + "}";
  int line = 1;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view l = source.substr(start, end - start);
    if (const size_t at = l.find(needle); at != std::string_view::npos) {
      // Columns count characters, not bytes.
      int col = 1;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing. With é and a blank
      // before the link, at is 3 but the column is 3 as well, since é counts once and columns
      // start at 1.
      for (size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(l[i]) & 0xC0) != 0x80;
      return {line, col};
    }
    ++line;
    start = end + 1;
  }
  return {1, 1};
}

// The sources the manifest of an earlier export in `folder` names, each a plain file of the
// folder itself: a name with a folder in it, or one that is not a regular file, is never one
// this program wrote, and is left alone.
std::vector<std::string> EarlierSources(const stdfs::path& folder) {
  // ExportCommand may delete what this returns, so it has to run before the new manifest replaces
  // the old one. With no manifest the list is empty and nothing is deleted.
  std::ifstream in(folder / kManifestName, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  // Complaints about the old manifest are dropped: a line that doesn't parse adds no document, so
  // the file it names is not a candidate for deletion.
  std::vector<std::string> ignored;
  const Manifest earlier = ParseManifest(kManifestName, text.str(), &ignored);
  std::vector<std::string> names;
  for (const ManifestDocument& d : earlier.documents) {
    const std::string& n = d.source;
    if (n.empty() || n == "." || n == ".." || n == kManifestName ||
        n.find_first_of("/\\:") != std::string::npos)
      continue;
    std::error_code ec;
    // symlink_status looks at the entry itself and not at what it points to, so a symbolic link
    // does not count as a regular file.
    if (stdfs::symlink_status(folder / n, ec).type() == stdfs::file_type::regular)
      names.push_back(n);
  }
  return names;
}

}  // namespace

// Reads one directive per line and carries on after a bad one, so that a single run reports all of
// them. A rejected line leaves nothing in the result; callers must look at errors before they
// build from it. Messages take the form name:line:1: text.
Manifest ParseManifest(const std::string& name, std::string_view text,
                       std::vector<std::string>* errors) {
  Manifest m;
  int line_no = 0;
  size_t start = 0;
  std::set<std::string> frame_files;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text::TrimLineEnd(text.substr(start, end - start));
    start = end + 1;
    ++line_no;
    if (line.empty() || line.substr(0, 2) == "@#") continue;
    const std::vector<std::string> w = Words(line);
    auto error = [&](const std::string& message) {
      errors->push_back(name + ":" + std::to_string(line_no) + ":1: " + message);
    };
    if (w[0] == "@colors") {
      auto color = [](const std::string& s, int max) {
        // At most three digits reach stoi, so the value is 999 or less and cannot overflow. A
        // result of -1 means not a number or above max: 255 passes, 256 and 1000 do not.
        if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), ::isdigit)) return -1;
        const int v = std::stoi(s);
        return v <= max ? v : -1;
      };
      if (w.size() != 3 || color(w[1], 255) < 0 || color(w[2], 255) < 0) {
        error("@colors takes the text and the background colour, two numbers 0 to 255");
        continue;
      }
      m.has_colors = true;
      m.text_color = color(w[1], 255);
      m.background_color = color(w[2], 255);
    } else if (w[0] == "@document" || w[0] == "@help") {
      if (w.size() != 5) {
        error(w[0] + " takes SOURCE DIRECTORY FRAME-FILE BASE-NAME");
        continue;
      }
      // The four words fill source, directory, frame file and base name in that order. The flag is
      // true for @document, which gets a catalogue entry, and false for @help, which doesn't.
      ManifestDocument d{w[1], w[2], w[3], w[4], w[0] == "@document", line_no};
      if (!ValidDirectory(d.directory)) {
        error("the directory " + d.directory +
              " is not a relative DOS folder ending in a backslash (.\\ for this one)");
      } else if (d.base_name.size() > 8 || d.frame_file.size() > 12 ||
                 d.base_name.find('.') != std::string::npos) {
        error("the frame file " + d.frame_file + " or base name " + d.base_name +
              " is not a DOS name");
      } else if (!frame_files.insert(Lower(d.directory + d.frame_file)).second) {
        error("the frame file " + d.directory + d.frame_file + " is named twice");
      } else {
        m.documents.push_back(std::move(d));
      }
    } else {
      error("unknown manifest line " + w[0] + " (@colors, @document, @help or @# a comment)");
    }
  }
  return m;
}

// Parses and checks all sources without writing anything, and returns the messages; an empty list
// means that prepared can go to WriteInstallation. Results are appended to prepared->parsed, so
// the caller must pass a fresh object to keep its indices equal to those of the manifest's
// documents.
std::vector<std::string> PrepareInstallation(const std::string& shown_folder,
                                             const Manifest& manifest, const SourceReader& read,
                                             PreparedInstallation* prepared) {
  std::vector<std::string> errors;
  std::vector<ParseResult>& parsed = prepared->parsed;
  prepared->manifest = manifest;
  std::vector<std::string> texts;
  for (const ManifestDocument& d : manifest.documents) {
    const std::string shown = shown_folder + d.source;
    std::optional<std::string> text = read(d.source);
    if (!text) {
      errors.push_back(shown + ":0:0: cannot read the source");
      // Empty placeholders keep parsed, texts and manifest.documents in step, since the link check
      // and WriteInstallation pair them by index.
      parsed.emplace_back();
      texts.emplace_back();
      continue;
    }
    parsed.push_back(ParseSource(*text));
    for (const Diagnostic& e : parsed.back().errors) {
      errors.push_back(shown + ":" + std::to_string(e.line) + ":" + std::to_string(e.col) + ": " +
                       e.message);
    }
    // The description is asked for only when the source parsed without errors, so that a broken
    // source isn't also blamed for a missing description.
    if (d.catalogued && parsed.back().errors.empty() && parsed.back().doc.description.empty()) {
      errors.push_back(shown + ":1:1: a catalogued document needs @description");
    }
    texts.push_back(std::move(*text));
  }
  // Document links resolve by description, as the reader follows them.
  std::set<std::string> descriptions;
  // All descriptions are gathered before any link is checked, so a link may point to a document
  // later in the manifest. Help documents are left out: a link to one is reported.
  for (size_t i = 0; i < parsed.size(); ++i) {
    if (manifest.documents[i].catalogued) descriptions.insert(parsed[i].doc.description);
  }
  for (size_t i = 0; i < parsed.size(); ++i) {
    if (!parsed[i].errors.empty()) continue;
    std::set<std::string> reported;
    // Each group holds several link lines separated by CR LF. When the last has no separator, end
    // becomes the group's size and start passes it, which ends the loop.
    for (const std::string& group : parsed[i].doc.link_lines) {
      size_t start = 0;
      while (start < group.size()) {
        size_t end = group.find("\r\n", start);
        if (end == std::string::npos) end = group.size();
        const std::string line = group.substr(start, end - start);
        start = end + 2;
        const size_t at = line.find('@');
        // Only a line whose first @ is followed by the document link marker names another
        // document; other link lines are passed over. The length test keeps the read of the byte
        // after @ inside the line.
        if (at == std::string::npos || at + 1 >= line.size() ||
            static_cast<uint8_t>(line[at + 1]) != docstore::kDocumentLinkMarker)
          continue;
        const std::string description = docstore::DocumentDescription(line);
        // The second test records the description as it checks it, so a source that links five
        // times to the same missing document gets one message, placed at the first link.
        if (descriptions.count(description) || !reported.insert(description).second) continue;
        const auto [l, c] = FindDocumentLink(texts[i], description);
        errors.push_back(shown_folder + manifest.documents[i].source + ":" + std::to_string(l) +
                         ":" + std::to_string(c) + ": the document link to \"" +
                         platform::Cp437ToUtf8(description) +
                         "\" names no document of the catalogue");
      }
    }
  }
  return errors;
}

// Expects a prepared set that produced no errors. The order is an empty catalogue, the files of
// each document, the catalogue entries, then the colours, so no entry is written before its
// document's files. A failure throws IoError and leaves what was already written; BuildCommand
// does the cleaning up.
void WriteInstallation(const platform::DosFileSystem& fs, const PreparedInstallation& prepared) {
  const Manifest& manifest = prepared.manifest;
  const std::vector<ParseResult>& parsed = prepared.parsed;
  // A signal waits until the installation is whole.
  const platform::HeldEndingSignals held;
  docstore::Catalogue catalogue;
  if (const int rc = catalogue.Create(fs); rc != 0)
    throw platform::IoError(rc, docstore::kCatalogueName);
  catalogue.Close();
  std::vector<docstore::CatalogueEntry> entries;
  for (size_t i = 0; i < parsed.size(); ++i) {
    const ManifestDocument& d = manifest.documents[i];
    const std::string dir = d.directory == ".\\" ? "" : d.directory;
    if (!dir.empty()) {
      std::string host;
      if (const int rc = fs.ToHost(dir.substr(0, dir.size() - 1), &host); rc != 0)
        throw platform::IoError(rc, dir);
      std::error_code ec;
      stdfs::create_directories(host, ec);
      if (ec) throw platform::IoError(platform::DosErrorFromErrno(ec.value()), dir);
    }
    DocumentFiles files = FilesFor(dir, d.base_name);
    // The manifest names the frame file separately, and it need not follow from the base name, so
    // it replaces the one that FilesFor worked out.
    files.frame = dir + d.frame_file;
    WriteCompiled(fs, parsed[i].doc, files);
    if (!d.catalogued) continue;
    docstore::CatalogueEntry e;
    e.description = parsed[i].doc.description;
    e.directory = d.directory;
    e.frame_file = d.frame_file;
    e.base_name = d.base_name;
    e.start_frame = parsed[i].doc.start_frame;
    entries.push_back(std::move(e));
  }
  if (const int rc = catalogue.Open(fs); rc != 0)
    throw platform::IoError(rc, docstore::kCatalogueName);
  // Entries are numbered from 1, so entries[0] goes to record 1. ExportCommand starts reading at
  // record 1 too.
  for (size_t n = 0; n < entries.size(); ++n) {
    catalogue.Write(static_cast<int32_t>(n + 1), entries[n]);
  }
  catalogue.Close();
  // Without an @colors line no configuration is written here. The casts lose nothing for a parsed
  // manifest, since ParseManifest admits only 0 to 255.
  if (manifest.has_colors) {
    const docstore::Colors colors{static_cast<uint8_t>(manifest.text_color),
                                  static_cast<uint8_t>(manifest.background_color)};
    if (const int rc = docstore::WriteConfig(fs, colors); rc != 0)
      throw platform::IoError(rc, "FV.CFG");
  }
}

// Checks everything first and writes only when there is no error at all, so one bad source keeps
// the whole installation from being written.
std::vector<std::string> BuildInstallation(const platform::DosFileSystem& fs,
                                           const std::string& shown_folder,
                                           const Manifest& manifest, const SourceReader& read) {
  PreparedInstallation prepared;
  std::vector<std::string> errors = PrepareInstallation(shown_folder, manifest, read, &prepared);
  if (errors.empty()) WriteInstallation(fs, prepared);
  return errors;
}

// Writes one source per document, then the manifest, and only then removes sources that no longer
// belong. A document that cannot be exported does not stop the others. Bad usage, a missing
// catalogue, an unusable folder or an unwritable manifest end the command with 2.
int ExportCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                  const platform::Args& args) {
  if (args.size() != 2) {
    err << "Usage: fvdoc export FOLDER\n";
    return 2;
  }
  const stdfs::path folder = args[1];
  docstore::Catalogue catalogue;
  if (catalogue.OpenReadOnly(fs) != 0) {
    err << "fvdoc: no catalogue (docfiles.fv) in this folder\n";
    return 2;
  }
  std::vector<docstore::CatalogueEntry> entries;
  // Record 0 is passed over and Count is one past the last record: a count of 4 reads records 1, 2
  // and 3. Deleted entries are dropped, so a later build numbers the remaining ones without gaps.
  for (int32_t n = 1; n < catalogue.Count(); ++n) {
    docstore::CatalogueEntry e = catalogue.Read(n);
    if (!docstore::IsDeleted(e)) entries.push_back(std::move(e));
  }
  catalogue.Close();
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  if (ec) {
    err << "fvdoc: cannot make the folder " << args[1] << "\n";
    return 2;
  }
  std::ostringstream manifest;
  manifest << "@# A Folivane installation as sources: fvdoc build FOLDER -o INSTALLATION makes "
              "it again.\n";
  // The line is written only when the file exists, so that a build from this folder does not
  // create a configuration the installation didn't have.
  if (platform::FileExists(fs, "FV.CFG")) {
    const docstore::Colors c = docstore::ReadConfig(fs);
    manifest << "@colors " << int{c.text} << " " << int{c.background} << "\n";
  }
  // The sources an earlier export named: those of documents deleted since go once the new
  // manifest is in place, so that the folder (a repository) shows the deletion.
  const std::vector<std::string> earlier = EarlierSources(folder);
  // The manifest's own name is reserved from the start, so no document's source can take it.
  std::set<std::string> taken = {kManifestName};
  int status = 0;
  size_t written = 0;
  auto export_one = [&](const docstore::CatalogueEntry& e, const DocumentFiles& files,
                        bool catalogued) {
    const std::string base = Lower(e.base_name.empty() ? "doc" : e.base_name);
    std::string name = base + ".fvs";
    // insert reports false for a name in use, and the number goes up until one is free: three
    // documents with base name GUIDE become guide.fvs, guide-2.fvs and guide-3.fvs. The name is
    // taken before the export is tried, which the removal of old sources relies on.
    for (int k = 2; !taken.insert(name).second; ++k) name = base + "-" + std::to_string(k) + ".fvs";
    try {
      const DecompileResult r = Decompile(fs, files, catalogued ? &e : nullptr);
      for (const std::string& w : r.warnings) {
        err << "fvdoc: " << files.frame << ": " << w << "\n";
        status = 1;
      }
      WriteWhole(folder / name, r.source);
    } catch (const platform::IoError& x) {
      err << "fvdoc: cannot export " << files.frame << ": " << ErrorText(x) << "\n";
      status = 2;
      // Returning here skips the manifest line, so the manifest doesn't list a document that
      // failed in this run.
      return;
    }
    const std::string dir = e.directory.empty() ? ".\\" : e.directory;
    manifest << (catalogued ? "@document " : "@help ") << name << " " << dir << " " << e.frame_file
             << " " << e.base_name << "\n";
    ++written;
  };
  for (const docstore::CatalogueEntry& e : entries) {
    export_one(e,
               {docstore::FrameFilePath(e), docstore::LinkFilePath(e),
                docstore::LocationFilePath(e), docstore::IndexFilePath(e)},
               true);
  }
  // The help documents of the installation's folder go with it.
  for (const char* help : kHelpNames) {
    const std::string frame = std::string(help) + ".doc";
    if (!platform::FileExists(fs, frame)) continue;
    const DocumentFiles files = FilesOfFrameFile(fs, frame);
    const platform::PathParts p = platform::DosFileSystem::SplitPath(files.frame);
    docstore::CatalogueEntry e;
    e.directory = ".\\";
    e.frame_file = p.name + p.ext;
    e.base_name = help;
    export_one(e, files, false);
  }
  try {
    // The manifest comes after the sources it names. If it can't be written the command stops
    // before the removals, so the sources that the old manifest names are still there.
    WriteWhole(folder / kManifestName, manifest.str());
  } catch (const platform::IoError& x) {
    err << "fvdoc: " << ErrorText(x) << "\n";
    return 2;
  }
  // A document that failed to export keeps its name in `taken`, so its earlier source stays.
  for (const std::string& name : earlier) {
    if (taken.count(name)) continue;
    std::error_code gone;
    // remove also returns false when the file is already gone, but then sets no error; only a real
    // failure gives the warning.
    if (!stdfs::remove(folder / name, gone) && gone) {
      err << "fvdoc: cannot remove " << (folder / name).string() << " of a deleted document\n";
      status = std::max(status, 1);
    }
  }
  out << "fvdoc: " << strings::Counted(static_cast<int64_t>(written), "document") << " exported to "
      << args[1] << "\n";
  return status;
}

// Returns 1 when the manifest or a source has errors or the target already holds a catalogue, and
// 2 for bad usage or a failure to read the manifest or write the installation.
int BuildCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                 const platform::Args& args) {
  std::string folder, target;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      target = args[++i];
    } else if (folder.empty() && !args[i].empty() && args[i][0] != '-') {
      folder = args[i];
    } else {
      // An unknown option, a second folder or an -o with nothing after it lands here; clearing the
      // folder leads to the usage message below.
      folder.clear();
      break;
    }
  }
  if (folder.empty() || target.empty()) {
    err << "Usage: fvdoc build FOLDER -o INSTALLATION\n";
    return 2;
  }
  const stdfs::path src = folder;
  // Joining an empty name adds the closing separator, so messages read as folder, separator, file
  // name.
  const std::string shown = (src / "").string();
  std::ifstream in(src / kManifestName, std::ios::binary);
  if (!in) {
    err << "fvdoc: no " << kManifestName << " in " << folder << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  const Manifest manifest = ParseManifest(shown + kManifestName, text.str(), &errors);
  if (stdfs::exists(stdfs::path(target) / docstore::kCatalogueName)) {
    err << "fvdoc: " << target << " already holds an installation (docfiles.fv)\n";
    return 1;
  }
  auto reader = [&](const std::string& name) -> std::optional<std::string> {
    std::ifstream f(src / name, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  // Sources are read relative to the source folder, files written in the installation.
  const std::string previous = fs.CurrentDir();
  int status = 0;
  PreparedInstallation prepared;
  // Runs even when the manifest had errors, so both kinds are reported together. A document on a
  // rejected manifest line is unknown here, so links to it are reported as well.
  for (std::string& e : PrepareInstallation(shown, manifest, reader, &prepared))
    errors.push_back(std::move(e));
  if (errors.empty()) {
    // A new folder is written under another name and renamed when whole, so that a failed
    // build leaves no half installation; an existing (empty) folder is written in place.
    std::error_code ec;
    const bool fresh = !stdfs::exists(target, ec);
    const std::string into = fresh ? target + ".part" : target;
    // Clears out what an interrupted build may have left under the .part name, so that old files
    // don't end up in the new installation.
    if (fresh) stdfs::remove_all(into, ec);
    stdfs::create_directories(into, ec);
    if (ec || fs.ChangeDir(into) != 0) {
      err << "fvdoc: cannot use the folder " << target << "\n";
      return 2;
    }
    try {
      WriteInstallation(fs, prepared);
    } catch (const platform::IoError& e) {
      err << "fvdoc: " << ErrorText(e) << "\n";
      status = 2;
    }
    // Reached after success and after an IoError alike, so the caller's current folder is restored
    // before the new folder is renamed or removed.
    fs.ChangeDir(previous);
    if (fresh && status == 0) {
      stdfs::rename(into, target, ec);
      if (ec) {
        err << "fvdoc: cannot rename " << into << " to " << target << "\n";
        status = 2;
      }
    }
    // Only the .part folder made by this run is removed; a target that existed beforehand is not
    // deleted.
    if (fresh && status != 0) stdfs::remove_all(into, ec);
  }
  for (const std::string& e : errors) err << e << "\n";
  if (!errors.empty()) return 1;
  if (status == 0) {
    out << "fvdoc: "
        << strings::Counted(static_cast<int64_t>(manifest.documents.size()), "document")
        << " built in " << target << "\n";
  }
  return status;
}

}  // namespace fv::source
