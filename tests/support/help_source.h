// The help documents' sources in the source tree, for tests that check what the help names.
#pragma once

#include <string>

namespace fv::testing {

// The text of docs/help/<name> in the source tree; empty when it cannot be read.
std::string HelpSource(const std::string& name);

// Whether the text names the key as a word of its own ("Up" is not named by "PgUp").
bool NamesKey(const std::string& text, const std::string& name);

}  // namespace fv::testing
