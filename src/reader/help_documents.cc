/*
 * Chooses the path for opening a help document, falling back to the name as given whenever the
 * help folder cannot supply the file.
 */
#include "reader/help_documents.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_file.h"

#ifndef FV_INSTALL_DATADIR
#define FV_INSTALL_DATADIR ""
#endif
#ifndef FV_BUILD_DATADIR
#define FV_BUILD_DATADIR ""
#endif

namespace fv::reader {

namespace {

bool IsHelpName(std::string_view name) {
  for (const std::string_view help : {"fvread.doc", "fvhelp.doc"}) {
    if (name.size() != help.size()) continue;
    bool same = true;
    // The whole string has to match, so "sub\fvread.doc" is not a help name and is never
    // redirected.
    for (size_t i = 0; i < name.size() && same; ++i) {
      same = platform::UpperAscii(name[i]) == platform::UpperAscii(help[i]);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

std::string HelpDocumentPath(const platform::DosFileSystem& fs, const platform::Environment& env,
                             std::string_view given) {
  if (!IsHelpName(given) || platform::FileExists(fs, given)) return std::string(given);
  const std::optional<std::string> folder = env.Get("FV_HELP_DIR");
  if (!folder || folder->empty()) return std::string(given);
  std::string name(given);
  // "FVREAD.DOC" is looked for as "fvread.doc", because file names on the host may be
  // case-sensitive.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string path = *folder + "/" + name;
  std::error_code ec;
  // With the error code, a folder that cannot be examined counts as lacking the file instead of
  // throwing.
  return std::filesystem::exists(path, ec) ? path : std::string(given);
}

}  // namespace fv::reader
