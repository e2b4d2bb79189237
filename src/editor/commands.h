// The editor's commands in one table: each with its keys, its place in the menus, the guard
// that may refuse it and its action. The key loop, the Ctrl-K and Ctrl-Q prefixes and the
// pull-downs all find their command here, so a key and a menu entry cannot decide twice.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/keys.h"

namespace fv::editor {

namespace menu {
// The items of the menu bar, in their order on it.
enum Item { kFile, kMode, kBlock, kLinks, kIndex, kSearch, kDelete, kOther, kQuit, kItems };
// Entry numbers: the 0-based rows of each pull-down.
namespace entry {
constexpr int kShell = 0, kDocumentInfo = 1;
constexpr int kDrawBox = 0, kRepeatChar = 1;
constexpr int kMarkBegin = 0, kCopy = 1, kMove = 2, kWrite = 3, kRead = 4, kMarkFrame = 5;
constexpr int kInsertFrame = 6, kMoveFrame = 7;
constexpr int kText = 0, kProgram = 1, kDocument = 2, kShow = 3, kDeleteLink = 4, kCancelLink = 5;
constexpr int kAddTo = 0, kView = 1;
constexpr int kSearchIndex = 0, kSearchDocument = 1, kFrameMap = 2, kAllDocuments = 3;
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
  // What the bottom row says after the key when the command is one of a mode's next keys
  // ("Link" makes "F4 Link"); empty for commands no hint names.
  std::string_view hint{};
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
// The command that runs `action`, or nullptr.
const Command* CommandForAction(void (*action)(EditorState&));
// The command reached by its key: prelude, guard, action.
void RunFromKey(EditorState& s, const Command& c);
// The command reached from its pull-down: before, guard, action, after.
void RunFromMenu(EditorState& s, const Command& c);
// Clears the status row (menus.cc).
void ClearStatusRow(EditorState& s);
// The name of a command key as the help document writes it ("F9", "Ctrl-K V", "Ctrl-Left").
std::string KeyText(const CommandKey& key);

// The keys of the modes that read keys of their own (block marking, box drawing, repeating),
// which the command table does not reach: the loops of those modes and the bottom row's hint
// both take them from here.
namespace mode_key {
constexpr CommandKey kMarkEnd{platform::ch::kCtrlK, 'K', 0};  // Ctrl-K K finishes a marking
constexpr CommandKey kMarkCancel{0, platform::ch::kEsc, 0};   // Esc gives it up
constexpr CommandKey kBoxEnd{0, 0, platform::scan::kF3};      // F3 ends box drawing
constexpr CommandKey kRepeatEnd{0, 0, platform::scan::kF2};   // F2 ends repeating
}  // namespace mode_key

// The session's mode as the bottom row names its next keys.
enum class Mode { kEditing, kLinkPending, kBlockCut, kBlockReady, kMarking, kBoxDrawing, kRepeat };
Mode CurrentMode(const EditorState& s);
// One key of a mode's hint: the key and what it does.
struct HintPart {
  CommandKey key;
  std::string_view words;
};
// The next useful keys of a mode, in their order on the bottom row; every key is a key of the
// command table or one of mode_key's.
std::vector<HintPart> ModeHintParts(Mode mode, const EditorState& s);
// The hint as the bottom row shows it: the parts joined by a middle dot (code page 437: 250),
// as many as fit in `width` columns.
std::string ModeHint(const EditorState& s, size_t width);
// The key shown beside a pull-down entry (its command's first key), or "".
std::string EntryKeyText(int item, int entry);

}  // namespace fv::editor
