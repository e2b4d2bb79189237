/*
 * Finds the first placed line that contains the new link's marked text and inserts the new line
 * before it, so that a search for the first match meets "Go" ahead of "Go on".
 */
#include "source/group.h"

namespace fv::source {

bool PlaceLink(std::vector<PlacedLine>* group, const std::string& line, const std::string& marked,
               size_t* at) {
  std::vector<PlacedLine>& g = *group;
  size_t pos = g.size();
  for (size_t k = 0; k < g.size(); ++k) {
    if (g[k].line.find(marked) == std::string::npos) continue;
    if (g[k].line != line) {
      if (g[k].marked == marked) {
        *at = k;
        return false;
      }
      pos = k;
    }
    // An identical line already answers for this link.
    break;
  }
  g.insert(g.begin() + static_cast<long>(pos), PlacedLine{line, marked});
  *at = pos;
  return true;
}

}  // namespace fv::source
