// fvdoc run on the test platform, as its command line runs it.
#pragma once

#include <sstream>
#include <string>

#include "platform/platform.h"
#include "source/source.h"
#include "support/test_platform.h"

namespace fv::source {

// Standard output and standard error kept apart; either may be left out.
inline int Fvdoc(testing::TestPlatform& tp, const platform::Args& args, std::string* out = nullptr,
                 std::string* err = nullptr) {
  std::ostringstream o, e;
  const int rc = RunFvdoc(tp.platform().fs, tp.env(), o, e, args);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return rc;
}

// Standard output followed by standard error, in one.
inline int FvdocShown(testing::TestPlatform& tp, const platform::Args& args, std::string* shown) {
  std::string out, err;
  const int rc = Fvdoc(tp, args, &out, &err);
  *shown = out + err;
  return rc;
}

}  // namespace fv::source
