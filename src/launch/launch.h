// fvstart: finds the installation folder in FOLV, makes it current and runs the reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/platform.h"

namespace fv::launch {

extern const char kReaderCommand[];  // "/Cfvread"
// The line after "No environment set": the variable fvstart needs.
extern const char kNoFolvReason[];

int RunLauncher(platform::Platform& p, const platform::Args& args);

// The first environment string that holds FOLV anywhere, name or value, in any case.
std::optional<std::string> FindInstallString(const platform::Environment& env);
// Everything after the first "=", in upper case.
std::string InstallDirectory(std::string_view env_string);

}  // namespace fv::launch
