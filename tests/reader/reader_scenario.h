// What the reader's scenario tests share: the title row, the two attributes of the body and
// ways to run the reader on a key script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "reader/reader.h"
#include "support/test_platform.h"

namespace fv::reader {

inline const std::string kTitleRow = "Folivane Reader" + std::string(55, ' ') + "F1 = HELP";
constexpr uint8_t kNormal = 0x07, kReverse = 0x70;

// `key` n times, as a key script.
inline std::string Repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key + " ";
  return out;
}

// Runs the reader until it waits for a key the script does not hold; the screen then shows
// what the user sees at that moment.
inline void RunUntilIdle(testing::TestPlatform& tp, std::string_view keys,
                         const platform::Args& args = {}) {
  tp.Keys(keys);
  EXPECT_THROW(RunReader(tp.platform(), args), testing::ScriptExhausted) << tp.Screen();
}

// Runs the reader to its end, which uses up the script.
inline void RunToEnd(testing::TestPlatform& tp, std::string_view keys,
                     const platform::Args& args = {}) {
  tp.Keys(keys);
  EXPECT_EQ(RunReader(tp.platform(), args), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
}

}  // namespace fv::reader
