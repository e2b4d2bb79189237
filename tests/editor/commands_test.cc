// The editor's command table: every key and every pull-down entry leads to one command, and
// the editor's help document names every key of the table.
#include "editor/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "platform/keys.h"
#include "support/help_source.h"

namespace fv::editor {
namespace {

using testing::HelpSource;
using testing::NamesKey;

TEST(CommandTable, EveryKeyAndEntryLeadsToOneCommand) {
  std::set<std::tuple<int, int, int>> keys;
  std::set<std::pair<int, int>> entries;
  for (const Command& c : Commands()) {
    EXPECT_NE(c.action, nullptr) << c.description;
    EXPECT_FALSE(c.description.empty());
    EXPECT_NE(c.keys[0].ch | c.keys[0].scan, 0) << c.description << ": a command has a key";
    for (const CommandKey& k : c.keys) {
      if ((k.ch | k.scan) == 0) continue;
      EXPECT_TRUE(keys.insert({k.prefix, k.ch, k.scan}).second) << KeyText(k) << " twice";
      EXPECT_EQ(CommandForKey(k.prefix, k.ch, k.scan), &c) << KeyText(k);
    }
    if (c.menu.item >= 0) {
      EXPECT_TRUE(entries.insert({c.menu.item, c.menu.entry}).second) << c.description;
      EXPECT_EQ(CommandForMenu(c.menu.item, c.menu.entry), &c) << c.description;
    }
  }
  // Every entry of the pull-downs but Other's (which belongs to the menu) has its command.
  EXPECT_EQ(entries.size(), 27u);
  EXPECT_EQ(CommandForMenu(menu::kOther, menu::entry::kColors), nullptr);
}

TEST(CommandTable, PrefixedLettersMatchInEitherCaseAndAsControl) {
  const Command* move = CommandForKey(platform::ch::kCtrlK, 'V', 0);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(CommandForKey(platform::ch::kCtrlK, 'v', 0), move);
  EXPECT_EQ(CommandForKey(platform::ch::kCtrlK, 'V' - '@', 0), move);
  EXPECT_EQ(CommandForKey(platform::ch::kCtrlK, 'X', 0), nullptr);
  EXPECT_EQ(CommandForKey(platform::ch::kCtrlK, 0, platform::scan::kF9), nullptr);
  // A letter on its own is typed, not a block command.
  EXPECT_EQ(CommandForKey(0, 'V', 0), nullptr);
  EXPECT_EQ(CommandForKey(0, 0, 0), nullptr);
}

TEST(CommandTable, TheHelpDocumentNamesEveryKey) {
  const std::string help = HelpSource("fvhelp.fvs");
  ASSERT_FALSE(help.empty());
  for (const Command& c : Commands()) {
    for (const CommandKey& k : c.keys) {
      if ((k.ch | k.scan) == 0) continue;
      EXPECT_TRUE(NamesKey(help, KeyText(k)))
          << KeyText(k) << " (" << c.description << ") is not in the editor's help";
    }
  }
}

}  // namespace
}  // namespace fv::editor
