// The reader's command table: one command a key, and every key named in the reader's help.
#include "reader/commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/keys.h"

namespace fv::reader {
namespace {

std::string HelpSource() {
  const std::filesystem::path here(__FILE__);
  std::ifstream in(here.parent_path().parent_path().parent_path() / "docs/help/fvread.fvs");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the text names the key as a word of its own ("Up" is not named by "PgUp").
bool NamesKey(const std::string& text, const std::string& name) {
  const auto part_of_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  };
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !part_of_name(text[at - 1])) &&
        (end == text.size() || !part_of_name(text[end])))
      return true;
  }
  return false;
}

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
  const std::string help = HelpSource();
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
  const std::string help = HelpSource();
  for (const char* words : {"@frame 11 mouse", "{The mouse|mouse}", "a click on a link",
                            "right click", "--no-mouse", "FV_MOUSE=0", "hold Shift as you drag"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace fv::reader
