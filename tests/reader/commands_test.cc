// The reader's command table: one command a key, and every key named in the reader's help.
#include "reader/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keys.h"
#include "support/help_source.h"

namespace fv::reader {
namespace {

using testing::HelpSource;
using testing::NamesKey;

TEST(ReaderCommandTable, EveryKeyLeadsToOneCommand) {
  std::set<std::pair<int, int>> keys;
  for (const ReaderCommand& c : ReaderCommands()) {
    EXPECT_NE(c.action, nullptr) << c.description;
    for (const ReaderKey& k : c.keys) {
      if ((k.ch | k.scan) == 0) continue;
      EXPECT_TRUE(keys.insert({k.ch, k.scan}).second) << ReaderKeyText(k) << " twice";
      const ReaderKey* found = nullptr;
      EXPECT_EQ(ReaderCommandForKey(k.ch, k.scan, &found), &c) << ReaderKeyText(k);
      EXPECT_EQ(found, &k);
      // Only function keys wait for the history warning.
      if (k.after_history_check) {
        EXPECT_EQ(k.ch, 0) << ReaderKeyText(k);
      }
    }
  }
  // A character key is its character whatever scan code came with it; other letters and
  // scan code 0 are no command.
  EXPECT_EQ(ReaderCommandForKey(platform::ch::kEnter, 28, nullptr),
            ReaderCommandForKey(platform::ch::kEnter, 0, nullptr));
  EXPECT_EQ(ReaderCommandForKey('x', 0, nullptr), nullptr);
  EXPECT_EQ(ReaderCommandForKey(0, 0, nullptr), nullptr);
}

TEST(ReaderCommandTable, TheHelpDocumentNamesEveryKey) {
  const std::string help = HelpSource("fvread.fvs");
  ASSERT_FALSE(help.empty());
  for (const ReaderCommand& c : ReaderCommands()) {
    for (const ReaderKey& k : c.keys) {
      if ((k.ch | k.scan) == 0) continue;
      EXPECT_TRUE(NamesKey(help, ReaderKeyText(k)))
          << ReaderKeyText(k) << " (" << c.description << ") is not in the reader's help";
    }
  }
}

TEST(ReaderCommandTable, TheHelpDocumentTellsOfTheMouse) {
  const std::string help = HelpSource("fvread.fvs");
  for (const char* words : {"@frame 11 mouse", "{The mouse|mouse}", "a click on a link",
                            "right click", "--no-mouse", "FV_MOUSE=0", "hold Shift as you drag"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace fv::reader
