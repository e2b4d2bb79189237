#include "launch/launch.h"

#include "platform/mouse_option.h"
#include "strings/strings.h"

namespace fv::launch {

const char kReaderCommand[] = "/Cfvread";
const char kNoFolvReason[] = "FOLV is not set: set it to the folder of docfiles.fv";

std::optional<std::string> FindInstallString(const platform::Environment& env) {
  for (const std::string& s : env.Strings()) {
    if (strings::UpperCase(s).find("FOLV") != std::string::npos) return s;
  }
  return std::nullopt;
}

std::string InstallDirectory(std::string_view env_string) {
  const size_t eq = env_string.find('=');
  const std::string_view value =
      eq == std::string_view::npos ? env_string : env_string.substr(eq + 1);
  return strings::UpperCase(value);
}

int RunLauncher(platform::Platform& p, const platform::Args& args) {
  // --no-mouse is for the reader, which takes it from the environment as FV_MOUSE=0.
  platform::Args rest = args;
  if (!platform::MouseWanted(rest, p.env)) p.env.Set("FV_MOUSE", "0");
  const std::optional<std::string> found = FindInstallString(p.env);
  if (!found) {
    p.out << "No environment set\n" << kNoFolvReason << "\n";
    return 0;
  }
  const std::string dir = InstallDirectory(*found);
  const std::string saved = p.fs.CurrentDir();
  if (!dir.empty() && p.fs.ChangeDir(dir) != 0) {
    // The string taken, with its name: an earlier one that holds FOLV in its value wins.
    p.out << "Path Not Found\n" << *found << ": no such folder\n";
    return 0;
  }
  // The reader takes the terminal itself; the launcher never shows a full screen.
  p.screen.Window(1, 1, platform::TextScreen::kCols, platform::TextScreen::kRows);
  p.screen.ClrScr();
  p.children.Run(kReaderCommand);
  // On the host the folder the user works in belongs to the calling shell, which this
  // change never touched; a failure here loses nothing, so it is not reported.
  p.fs.ChangeDir(saved);
  return 0;
}

}  // namespace fv::launch
