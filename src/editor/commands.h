// The editor's commands in one table: each with its keys, its place in the menus, the guard
// that may refuse it and its action. The key loop, the Ctrl-K and Ctrl-Q prefixes and the
// pull-downs all find their command here, so a key and a menu entry cannot decide twice.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace fv::editor {

namespace menu {
// The items of the menu bar, in their order on it.
enum Item { kFile, kMode, kBlock, kLinks, kIndex, kSearch, kDelete, kOther, kQuit, kItems };
// Entry numbers: the 0-based rows of each pull-down.
namespace entry {
constexpr int kShell = 0, kDocumentInfo = 1;
constexpr int kDrawBox = 0, kRepeatChar = 1;
constexpr int kMarkBegin = 0, kCopy = 1, kMove = 2, kWrite = 3, kRead = 4, kMarkFrame = 5;
constexpr int kText = 0, kProgram = 1, kDocument = 2, kShow = 3, kDeleteLink = 4;
constexpr int kAddTo = 0, kView = 1;
constexpr int kSearchIndex = 0, kSearchDocument = 1;
constexpr int kAbsolute = 0, kLine = 1, kFrames = 2;
constexpr int kColors = 0, kConfig = 1;
}  // namespace entry
}  // namespace menu

// A key of a command: a character or (ch 0) a scan code, after a prefix key (Ctrl-K, Ctrl-Q)
// or none. After a prefix a letter matches in either case and as its control character.
struct CommandKey {
  uint8_t prefix = 0;
  uint8_t ch = 0;
  uint8_t scan = 0;
};

struct MenuPlace {
  int item = -1;  // a menu::Item; -1 when no pull-down holds the command
  int entry = 0;
};

struct Command {
  std::string_view description;  // one line, for the reader of the table and its tests
  std::array<CommandKey, 2> keys{};
  MenuPlace menu{};
  // Whether the command may run now; a refusal beeps or says why on its own.
  bool (*guard)(EditorState&) = nullptr;
  void (*action)(EditorState&) = nullptr;
  // Only when reached by its key: false ends the command before the guard.
  bool (*key_prelude)(EditorState&) = nullptr;
  // Only when reached from its pull-down: what the closed pull-down leaves to do before
  // (false: nothing more) and after the command, and whether it runs with the cursor hidden.
  bool (*menu_before)(EditorState&) = nullptr;
  void (*menu_after)(EditorState&) = nullptr;
  bool menu_cursor_hidden = false;
};

std::span<const Command> Commands();
// The command of a key (prefix 0 for a key typed on its own), or nullptr.
const Command* CommandForKey(uint8_t prefix, uint8_t ch, uint8_t scan);
// The command of a pull-down entry, or nullptr (Other and Quit belong to the menu itself).
const Command* CommandForMenu(int item, int entry);
// The command reached by its key: prelude, guard, action.
void RunFromKey(EditorState& s, const Command& c);
// The command reached from its pull-down: before, guard, action, after.
void RunFromMenu(EditorState& s, const Command& c);
// Clears the status row (menus.cc).
void ClearStatusRow(EditorState& s);
// The name of a command key as the help document writes it ("F9", "Ctrl-K V", "Ctrl-Left").
std::string KeyText(const CommandKey& key);

}  // namespace fv::editor
