// A whole installation as text and as a web site: `fvdoc export` writes every live document
// as a source plus a manifest, `fvdoc build` makes an installation from such a folder, and
// `fvdoc html` writes a static site of the catalogue.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/platform.h"  // Args
#include "source/source.h"

namespace fv::source {

// "TEXT (DOS error N) on FILE": how every fvdoc command tells of a file it could not use.
std::string ErrorText(const platform::IoError& e);

// Whether two DOS names, expanded, are one name but for the letters' case.
bool SameFile(const platform::DosFileSystem& fs, std::string_view a, std::string_view b);

// The base names of the help documents, which go with an installation but are not catalogued.
inline constexpr const char* kHelpNames[] = {"fvread", "fvhelp"};

// The manifest's file name inside a source folder.
inline constexpr char kManifestName[] = "installation.fvm";

// One document the manifest names: its source (relative to the manifest's folder), where its
// files go, and whether the catalogue lists it (the help documents are not listed).
struct ManifestDocument {
  std::string source;
  std::string directory;   // DOS form, ending in a backslash (".\" for the folder itself)
  std::string frame_file;  // "TOUR.DOC"
  std::string base_name;   // "TOUR"
  bool catalogued = true;
  int line = 0;  // its line in the manifest, for messages
};

struct Manifest {
  std::vector<ManifestDocument> documents;  // catalogued ones in catalogue order
  bool has_colors = false;
  int text_color = 7, background_color = 0;
};

// Reads a manifest; every error is appended as "NAME:line:col: message".
Manifest ParseManifest(const std::string& name, std::string_view text,
                       std::vector<std::string>* errors);

// Reads a source by its manifest name; nullopt when it cannot be read.
using SourceReader = std::function<std::optional<std::string>(const std::string& name)>;

// Every source compiled and every document link checked, ready to be written.
struct PreparedInstallation {
  Manifest manifest;
  std::vector<ParseResult> parsed;  // one for each of manifest.documents
};
// Compiles every source; returns every error, "file:line:col: message" (files named by
// `shown_folder` + their manifest name).
std::vector<std::string> PrepareInstallation(const std::string& shown_folder,
                                             const Manifest& manifest, const SourceReader& read,
                                             PreparedInstallation* prepared);
// Writes a prepared installation (without errors) into the current folder of `fs`. Throws
// platform::IoError.
void WriteInstallation(const platform::DosFileSystem& fs, const PreparedInstallation& prepared);

// Makes the installation that `manifest` describes in the current folder of `fs`: every source
// is compiled and every document link checked against the catalogue's descriptions first;
// with any error nothing is written and the errors ("file:line:col: message", files named by
// `shown_folder` + their manifest name) are returned. Throws platform::IoError when a file
// cannot be written.
std::vector<std::string> BuildInstallation(const platform::DosFileSystem& fs,
                                           const std::string& shown_folder,
                                           const Manifest& manifest, const SourceReader& read);

// fvdoc export FOLDER, fvdoc build FOLDER -o INSTALLATION, fvdoc html -o SITE [DOC...].
int ExportCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                  const platform::Args& args);
int BuildCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                 const platform::Args& args);
int HtmlCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                const platform::Args& args);

}  // namespace fv::source
