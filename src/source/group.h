// The order of a frame's definition lines: the reader follows the first line of the group
// that holds a link's marked text, so a link whose text begins another link's text has to
// come before that one.
#pragma once

#include <string>
#include <vector>

namespace fv::source {

struct PlacedLine {
  std::string line;    // the definition line
  std::string marked;  // its link's marker and text
};

// Places the line of the next link in reading order: at the end, or just before the first
// line that would be found for it instead. *at gets the index it took. False when another
// link with the same marked text but another line is already placed (*at names it): the
// reader could not tell the two apart.
bool PlaceLink(std::vector<PlacedLine>* group, const std::string& line, const std::string& marked,
               size_t* at);

}  // namespace fv::source
