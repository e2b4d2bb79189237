// Messages chosen by a DOS error code: each program passes its own table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace fv::toolkit {

struct CodeMessage {
  int code;
  std::string_view text;
};
using CodeMessages = std::span<const CodeMessage>;

// A document's frame file that cannot be opened, as the reader reports it.
inline constexpr CodeMessage kReaderFrameOpenMessages[] = {
    {platform::dos::kFileNotFound, "File Not Found - Press A Key"},
    {platform::dos::kPathNotFound, "Path Not Found - Press A Key"},
    {platform::dos::kInvalidHandle, "Invalid File Handle - Press A Key"},
    {platform::dos::kWriteProtected, "Disk Is Write Protected - Press A Key"},
    {platform::dos::kDriveNotReady, "Drive Not Ready - Press A Key"},
};

// The same as the editor reports it: code 6 is a file name there.
inline constexpr CodeMessage kEditorFrameOpenMessages[] = {
    {platform::dos::kFileNotFound, "File Not Found - Press A Key"},
    {platform::dos::kPathNotFound, "Path Not Found - Press A Key"},
    {platform::dos::kInvalidHandle, "Invalid File Name - Press A Key"},
    {platform::dos::kWriteProtected, "Disk Is Write Protected - Press A Key"},
    {platform::dos::kDriveNotReady, "Drive Not Ready - Press A Key"},
};

// The message for `code` in `table`; empty when the table has none (the caller then shows no
// message, though it still waits for a key where it would have).
std::string_view MessageForCode(CodeMessages table, int code);

class Ui;

// Why `file` could not be used, for a person: "DOCS\BIRDS.DOC: no such file".
std::string FileReason(std::string_view file, int code);

// The reason a program is about to end on an error, on row 24 of the screen beside the
// message that waits for its key. The current window afterwards is the whole screen.
void ShowReason(Ui& ui, const std::string& reason);
// ShowReason, and the reason printed on standard error once the terminal is given back.
void ReasonAtEnd(Ui& ui, const std::string& reason);

}  // namespace fv::toolkit
