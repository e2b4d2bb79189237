/*
 * Words a DOS error code as text and shows a failure's reason on the screen, also handing it to
 * the program's closing report when asked.
 */
#include "toolkit/messages.h"

#include "platform/program.h"
#include "toolkit/ui.h"

namespace fv::toolkit {

namespace {

// The row below the bottom window's first: free on every screen that ends a program.
constexpr int kReasonRow = 24;

}  // namespace

std::string_view MessageForCode(CodeMessages table, int code) {
  // The first entry with the code wins.
  for (const CodeMessage& m : table) {
    if (m.code == code) return m.text;
  }
  return {};
}

std::string FileReason(std::string_view file, int code) {
  std::string reason(file);
  reason += ": ";
  if (code == platform::dos::kFileNotFound) {
    reason += "no such file";
  } else if (code == platform::dos::kPathNotFound) {
    reason += "no such folder";
  } else {
    reason += platform::DosErrorText(code);
  }
  return reason;
}

void ShowReason(Ui& ui, const std::string& reason) {
  // Rows count from the current window's top: in the three-row bottom window PutText would find
  // row 24 out of range and draw nothing.
  ui.FullWindow();
  ui.GotoXY(1, kReasonRow);
  ui.ClrEol();
  ui.PutText(1, kReasonRow, reason);
}

void ReasonAtEnd(Ui& ui, const std::string& reason) {
  ShowReason(ui, reason);
  platform::ReportAtEnd(reason);
}

}  // namespace fv::toolkit
