// The frame map: a document's frames in a list, one row each with the frame's number and its
// first line that holds more than blanks, read only as far as the user scrolls (the lazily
// read list of the index views), so a document of any length opens at once and the map keeps
// a few bytes per frame passed. The caller gives the frames; the map shows them in the body
// window and returns the one chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/lazy_list.h"
#include "toolkit/ui.h"

namespace fv::toolkit {

// The frames a map shows: frames 1 to LastFrame().
class FrameTexts {
 public:
  virtual ~FrameTexts() = default;
  virtual int32_t LastFrame() = 0;
  // The first line of frame n that holds more than blanks, empty when it has none; false
  // when the frame cannot be read.
  virtual bool FirstLine(int32_t n, std::string* line) = 0;
};

// The map's rows as a list source: the line at offset k is frame k + 1.
class FrameMapSource final : public LineSource {
 public:
  explicit FrameMapSource(FrameTexts& frames) : frames_(frames), last_(frames.LastFrame()) {}
  bool ReadAt(int64_t offset, std::string* line, int64_t* next) override;

 private:
  FrameTexts& frames_;
  int32_t last_;
  std::string text_;
};

// A row of the map: the number right-aligned in six columns, two blanks, the line without
// its leading blanks.
std::string FrameMapRow(int32_t n, std::string_view first_line);

// The first line of a frame's lines that holds more than blanks, without its leading blanks.
std::string FirstTextLine(const std::string* lines, int count);

// Shows the map in the body window from frame 1 with the first row selected: Up, Down, PgUp,
// PgDn, Home and End move, Enter chooses, Esc gives up; a click on a row chooses it, the wheel
// moves and a right click gives up (ListInput). Returns the frame chosen, 0 when given up. The body
// window is left as the map drew it; the caller draws its screen again.
int32_t ChooseFrameFromMap(Ui& ui, FrameTexts& frames);

}  // namespace fv::toolkit
