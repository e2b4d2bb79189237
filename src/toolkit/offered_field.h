// A field that offers a text already selected: the first key decides. Enter takes it as it
// stands, a typed character replaces it at once, Backspace and the cursor keys start editing
// it; the line input editor does the rest.
#pragma once

#include <string>

#include "toolkit/ui.h"

namespace fv::toolkit {

// At the cursor: `text` shown in reverse, then edited like Ui::ReadField in its shown mode
// (at most `max_length` characters). Esc as the first key gives the field up and returns
// false with `text` as it was; otherwise `text` is the answer (empty when it was erased or
// the editing was given up with Esc).
bool ReadOfferedField(Ui& ui, std::string& text, int max_length);

}  // namespace fv::toolkit
