#include "docstore/index_search.h"

#include "docstore/index_file.h"
#include "strings/strings.h"

namespace fv::docstore {

bool FindIndexLine(platform::DosFile& file, std::string_view search, std::string* line) {
  // Upper-cased once here rather than for every line read.
  const std::string upper = strings::UpperCase(search);
  while (file.ReadLine(line, kIndexLineMax)) {
    if (IndexLineMatches(*line, upper)) return true;
  }
  return false;
}

}  // namespace fv::docstore
