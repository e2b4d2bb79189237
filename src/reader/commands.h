// The reader's commands in one table: each with its keys, the guard that may refuse it and
// its action. The reading loop finds every key here; the letter keys stand beside the
// function keys they stand in for, with the same guard.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "reader/reader.h"

namespace fv::reader {

// A key of a command: a character, or (ch 0) a scan code. A key that runs after the
// full-history warning of its own key press is marked so: the function keys of paging,
// the lists and the searches always came after it, their letter keys before.
struct ReaderKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool after_history_check = false;
};

struct ReaderCommand {
  std::string_view description;  // one line, for the reader of the table and its tests
  std::array<ReaderKey, 3> keys{};
  bool (*guard)(const ReaderState&) = nullptr;  // whether it may run now
  void (*action)(ReaderState&) = nullptr;
};

std::span<const ReaderCommand> ReaderCommands();
// The command of a key, or nullptr; `key` receives the table's key that matched. A character
// key is its character, whatever scan code came with it.
const ReaderCommand* ReaderCommandForKey(uint8_t ch, uint8_t scan, const ReaderKey** key);
// The command's guard, then its action.
void RunReaderCommand(ReaderState& s, const ReaderCommand& c);
// The name of a key as the help document writes it ("Alt-F2", "Space", "q").
std::string ReaderKeyText(const ReaderKey& key);

}  // namespace fv::reader
