/*
 * Writes the built-in demo sources out as an installation. RunDemo checks the arguments, makes the
 * folder and enters it, and only then calls WriteDemo, which compiles into the current directory.
 * Refusals come back as a status, while failures inside WriteDemo leave as exceptions.
 */
#include "demo/demo.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "docstore/catalogue.h"
#include "platform/dos_file.h"
#include "source/install.h"

namespace fv::demo {

void WriteDemo(const platform::DosFileSystem& fs) {
  const std::vector<EmbeddedFile>& files = DemoSources();
  // Stands in for reading from disk: the manifest and its sources are found by exact name in the
  // built-in list, and an unlisted name gives nullopt.
  auto read = [&](const std::string& name) -> std::optional<std::string> {
    for (const EmbeddedFile& f : files) {
      if (name == f.name) return std::string(f.text);
    }
    return std::nullopt;
  };
  std::vector<std::string> errors;
  const source::Manifest manifest =
      source::ParseManifest(source::kManifestName, *read(source::kManifestName), &errors);
  // Build errors go behind the manifest's own, so errors[0] below is the earliest one.
  for (std::string& e : source::BuildInstallation(fs, "docs/demo/", manifest, read)) {
    errors.push_back(std::move(e));
  }
  if (!errors.empty()) throw std::logic_error("the demo's sources do not compile: " + errors[0]);
}

int RunDemo(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
            const platform::Args& args) {
  bool force = false;
  std::vector<std::string> folders;
  for (const std::string& a : args) {
    if (a == "--force") {
      force = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // An option it does not know names no folder to write the demo into.
      err << "fvdemo: unknown option " << a << "\nUsage: fvdemo [--force] FOLDER\n";
      return 2;
    } else {
      folders.push_back(a);
    }
  }
  // None or several folders are refused before anything on disk is touched.
  if (folders.size() != 1) {
    err << "Usage: fvdemo [--force] FOLDER\n";
    return 2;
  }
  const std::string& folder = folders[0];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Entering the folder makes the catalogue check and WriteDemo's output land there, as both use
  // relative names.
  if (ec || fs.ChangeDir(folder) != 0) {
    err << "fvdemo: cannot use the folder " << folder << "\n";
    return 1;
  }
  // Somebody's installation must not be replaced by the demo unasked.
  if (!force && platform::FileExists(fs, docstore::kCatalogueName)) {
    err << "fvdemo: " << folder << " already holds a catalogue (docfiles.fv); "
        << "--force writes the demo over it\n";
    return 1;
  }
  WriteDemo(fs);
  out << "Demo installation written to " << folder << "\n";
  return 0;
}

}  // namespace fv::demo
