// fvconv: turns a plain text file into a registered document of 20-line frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/registration.h"
#include "platform/dos_file.h"
#include "platform/platform.h"
#include "toolkit/ui.h"

namespace fv::convert {

extern const char kTitle[];  // row 1 of the converter's screen

// Options that keep text the plain cut throws away; without them the frames are exactly the
// plain cut's.
struct CutOptions {
  bool wrap = false;      // --wrap: long lines go on at their last blank, nothing is dropped
  int tabs = 0;           // --tabs N: tab stops every N columns; 0 removes tabs
  bool translit = false;  // --translit: near code page forms for typographic characters
  bool Any() const { return wrap || tabs > 0 || translit; }
};

// What a conversion changed in the text, kind by kind, with the first source lines of each.
enum class Change {
  kTabsRemoved,
  kTabsExpanded,
  kLinesCut,
  kLinesWrapped,
  kCharsDropped,
  kNotInCodePage,
  kTransliterated,
  kControlsRemoved,
};
constexpr int kChangeKinds = 8;

class ChangeReport {
 public:
  static constexpr size_t kFirstLines = 5;
  void Add(Change kind, int64_t line, int64_t count);
  // One line for each kind that happened, e.g. "3 tabs removed, at lines 2, 5, 9".
  std::vector<std::string> Lines() const;

 private:
  struct Kind {
    int64_t count = 0;
    std::vector<int64_t> first_lines;
  };
  std::array<Kind, kChangeKinds> kinds_;
};

// The state of one conversion run.
struct ConvertState {
  explicit ConvertState(platform::Platform& p) : ui(p) {}

  toolkit::Ui ui;
  platform::DosFile source;
  std::string source_path;  // full DOS path of the source
  std::string base_name;    // the source's name, cut to 8 characters
  int32_t free_slot = 0;    // a "DELETED" catalogue record to reuse, 0 when none
  std::string description;
  std::string directory;  // as typed, ending with a backslash
  platform::DosFile link_file;
  int32_t last_frame = 0;
  // The catalogue record written (0 before) and the document's files this run made: a run
  // that fails after registering takes them back.
  int32_t record = 0;
  std::vector<std::string> made_files;
  // Beside the catalogue from registering to the last frame: a run killed on the way is
  // taken back by the next program.
  docstore::RegistrationMarker marker;

  // Answers from the command line (fvconv SOURCE [FOLDER [DESCRIPTION]]), taken in place of
  // typing them; they may be longer than a typed field.
  std::optional<std::string> given_source, given_directory, given_description;
  // All three were given: nothing is asked and no key is awaited, so a script can run the
  // converter; a failure ends it with a line on standard error and exit status 1.
  bool unattended = false;
  // Standard output is no terminal: the screen is never shown and the progress goes to
  // `progress` instead.
  bool show_screen = true;
  std::ostream* progress = nullptr;
  bool failed = false;
  CutOptions options;
  ChangeReport changes;
};

// fvconv [--wrap] [--tabs N] [--translit] [SOURCE [FOLDER [DESCRIPTION]]]. Exit status 0; an
// unattended run that fails, or an unknown option, 1.
int RunConvert(platform::Platform& p, const platform::Args& args);

// The whole run; every step returns false when the program is to end at once.
void ConvertProgram(ConvertState& s);
bool AskSource(ConvertState& s);
bool AskDocument(ConvertState& s);
bool RegisterDocument(ConvertState& s);
void WriteHeaderFrame(platform::DosFile& frames);  // record 0
void CutIntoFrames(ConvertState& s);

// A source line as it goes into a frame: control characters and link markers removed,
// trailing blanks dropped.
std::string StripLine(std::string_view line);
// True when `bytes` is well-formed UTF-8 that holds at least one non-ASCII character.
bool IsUtf8Text(std::string_view bytes);

}  // namespace fv::convert
