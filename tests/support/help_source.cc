/*
 * Reads help sources by a path worked out from __FILE__, and searches text for whole key names.
 */
#include "support/help_source.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fv::testing {

std::string HelpSource(const std::string& name) {
  const std::filesystem::path here(__FILE__);
  std::ifstream in(here.parent_path().parent_path().parent_path() / "docs/help" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool NamesKey(const std::string& text, const std::string& name) {
  const auto part_of_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  };
  // A rejected hit moves the search on by one: in "PgUp Up" the hit at 2 follows a "g", the one at
  // 5 stands alone.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !part_of_name(text[at - 1])) &&
        (end == text.size() || !part_of_name(text[end])))
      return true;
  }
  return false;
}

}  // namespace fv::testing
