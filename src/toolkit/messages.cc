/*
 * Walks the caller's table in order; the first entry with `code` wins.
 */
#include "toolkit/messages.h"

namespace fv::toolkit {

std::string_view MessageForCode(CodeMessages table, int code) {
  for (const CodeMessage& m : table) {
    if (m.code == code) return m.text;
  }
  return {};
}

}  // namespace fv::toolkit
