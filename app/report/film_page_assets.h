// The film report page's style sheet and script (report/film_page/), compiled into the program so that the
// page carries them inside it.
#pragma once

namespace quorva {

extern const char* const kFilmPageStyle;
extern const char* const kFilmPageScript;

}  // namespace quorva
