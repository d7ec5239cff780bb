// Numbered file names of an image sequence: a path with one printf-style frame field (`shot.%04d.exr`,
// `%d`; `%%` stands for a percent sign), and the range of frames a run covers.
#pragma once

#include <string>

namespace quorva {

struct FrameRange {
  long first = 0;
  long last = -1;
  long count() const { return last - first + 1; }
};

// Whether the path has any '%' field but "%%": a numbered sequence, which check_frame_pattern then checks;
// other paths name one file, such as a video.
bool has_frame_field(const std::string& path);

// Checks that the pattern holds exactly one frame field; otherwise `error` says what is wrong.
bool check_frame_pattern(const std::string& pattern, std::string& error);

// The pattern with its frame field replaced by the frame number, zero-padded to the field's width.
std::string frame_path(const std::string& pattern, long frame);

// Reads "FIRST-LAST" or a single frame number "N": any whole numbers from 0 that a long holds, FIRST no
// greater than LAST. False, with `error` saying which of these the text is not, otherwise.
bool parse_frame_range(const std::string& text, FrameRange& range, std::string& error);

// The highest frame number within `range` whose file the pattern names is there, or -1 when none is; the
// range's last frame when the frame field is in a folder's name, which is not looked through.
long last_frame_present(const std::string& pattern, const FrameRange& range);

}  // namespace quorva
