// The shell and the editor's help, run as child processes through the command interpreter;
// the editing state stays in memory meanwhile and the screen is drawn again afterwards.
#include <string>

#include "editor/editor.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

constexpr char kHelpCommand[] = "/Cfvread fvhelp.doc 27";

int RunChild(EditorState& s, const std::string& command_line) {
  return s.ui.platform().children.Run(command_line);
}

// The whole editing screen again: separator, status line, frame, cursor.
void RedrawEditor(EditorState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.WriteSeparator();
  ShowStatus(s, Status::kEditMode);
  ClearAndRedraw(s);
  // A line typed below the text (where a marked block leaves the cursor) is not counted in
  // the frame's lines yet, but it is on the screen all the same.
  if (s.row > s.line_count) s.ui.PutText(1, s.row, s.cursor_line);
  PlaceCursor(s);
}

}  // namespace

void DosShell(EditorState& s) {
  StoreCursorLine(s);
  s.ui.FullWindow();
  s.ui.ClrScr();
  const int code = RunChild(s, "");
  if (code != 0) {
    s.ui.ShowMessage("DosError : " + strings::NumberText(code));
    s.ui.WaitKey();
    s.ui.StatusWindow();
    s.ui.ClrEol();
  }
  RedrawEditor(s);
}

void EditorHelp(EditorState& s) {
  const int code = RunChild(s, kHelpCommand);
  if (code != 0) {
    s.ui.ShowMessage("Dos Error: " + strings::NumberText(code));
    s.ui.WaitKey();
  }
  RedrawEditor(s);
}

}  // namespace fv::editor
