/*
 * Parses and expands printf-style frame fields in the paths of numbered sequences.
 * find_frame_fields is the one scanner the other functions go through: it skips "%%", rejects any
 * other '%' that is not "%d" or "%0<width>d", counts the fields and records the first one's span
 * and width. frame_path replaces that span with the zero-padded number. last_frame_present lists
 * the folder and keeps only the names that frame_path would rebuild exactly, reusing
 * parse_frame_range on the digits it finds. frame_path and last_frame_present ignore the field
 * count, so they expect a pattern that check_frame_pattern accepted.
 */
#include "batch/frame_pattern.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quorva {
namespace {

// The span of one frame field in the pattern. Width is 0 for plain "%d"; otherwise it is the
// number after the '0', so "%04d" gives 4.
struct FrameField {
  std::size_t begin = 0;  // at the '%'
  std::size_t end = 0;    // after the 'd'
  int width = 0;
};

// Walks the pattern's fields: returns the number of frame fields, the first in `field`; -1 when a '%' is
// followed by anything but "%", "d" or "0<width>d".
int find_frame_fields(const std::string& pattern, FrameField& field) {
  int found = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    std::size_t j = i + 1;
    // "%%" is an escaped percent sign, so both characters are skipped and neither counts as a
    // field.
    if (j < pattern.size() && pattern[j] == '%') {
      i = j;
      continue;
    }
    int width = 0;
    // A width must start with '0', so "%4d" fails at the 'd' check because '4' is not 'd'. Digits
    // stop being read once width reaches 100, which also keeps width from overflowing. A longer
    // width such as "%01234d" then leaves a digit where the 'd' must be, and the pattern is
    // rejected.
    if (j < pattern.size() && pattern[j] == '0') {
      ++j;
      while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 100) {
        width = width * 10 + (pattern[j++] - '0');
      }
      // "%0d" and "%00d" both leave width at 0 and are rejected.
      if (width == 0) return -1;
    }
    if (j >= pattern.size() || pattern[j] != 'd') return -1;
    // Only the first field is recorded, but every field is counted, so check_frame_pattern can
    // reject a second one.
    if (found++ == 0) field = FrameField{i, j + 1, width};
    i = j;
  }
  return found;
}

// The pattern's text with each "%%" read as the percent sign it stands for.
std::string unescaped(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    // The second '%' of a pair is skipped once the first has been copied. A lone '%' is kept as it
    // stands.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return result;
}

}  // namespace

bool has_frame_field(const std::string& path) {
  FrameField field;
  // A malformed '%' returns -1, which is nonzero. Such a path is therefore taken as a sequence and
  // refused by check_frame_pattern, rather than opened as a single file.
  return find_frame_fields(path, field) != 0;
}

bool check_frame_pattern(const std::string& pattern, std::string& error) {
  FrameField field;
  const int fields = find_frame_fields(pattern, field);
  if (fields == 1) return true;
  error = fields < 0
              ? "'" + pattern + "' has a '%' that is not a frame field (%d, %04d) or '%%'"
              : "'" + pattern + "' needs exactly one frame field (%d, %04d), not " + std::to_string(fields);
  return false;
}

std::string frame_path(const std::string& pattern, long frame) {
  FrameField field;
  find_frame_fields(pattern, field);
  std::string number = std::to_string(frame);
  // Padding only lengthens the number: frame 7 with "%04d" gives "0007", frame 12345 stays
  // "12345", and width 0 adds nothing.
  if (static_cast<int>(number.size()) < field.width) number.insert(0, field.width - number.size(), '0');
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i == field.begin) {
      path += number;
      // Jumping to end - 1 lets the loop's ++i land on the character after the 'd'.
      i = field.end - 1;
    } else {
      path += pattern[i];
      if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') ++i;
    }
  }
  return path;
}

bool parse_frame_range(const std::string& text, FrameRange& range, std::string& error) {
  const char* p = text.c_str();
  bool fits = true;
  // Reads one number at p and moves p past it. The first character must be a digit, which refuses
  // a sign or a leading space that strtol alone would accept. Once any number overflows, fits
  // stays false, because strtol clamps the value to LONG_MAX.
  auto number = [&p, &fits](long& value) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(p, &end, 10);
    fits = fits && errno != ERANGE;
    p = end;
    return true;
  };
  bool read = number(range.first);
  // A single "N" leaves last equal to first, which is a range of one frame.
  range.last = range.first;
  if (read && *p == '-') {
    ++p;
    read = number(range.last);
  }
  // Any leftover text fails, as in "1-5x". So does "1-", because the second number must start with
  // a digit.
  if (!read || *p != '\0') {
    error = "--frames " + text + ": not a frame range FIRST-LAST or a frame N";
  } else if (!fits) {
    error = "--frames " + text + ": frame numbers go up to " + std::to_string(LONG_MAX);
  } else if (range.first > range.last) {
    error = "--frames " + text + ": the first frame comes after the last";
  }
  // Only the first error that applies is set. The result is read from `error`, so it must be empty
  // on entry.
  return error.empty();
}

long last_frame_present(const std::string& pattern, const FrameRange& range) {
  FrameField field;
  find_frame_fields(pattern, field);
  const std::size_t slash = pattern.rfind('/');
  // A slash after the field means the number is in a folder's name, so the range's last frame is
  // returned without listing anything.
  if (slash != std::string::npos && slash > field.begin) return range.last;
  const std::size_t name_begin = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = unescaped(pattern.substr(0, name_begin));
  const std::string prefix = unescaped(pattern.substr(name_begin, field.begin - name_begin));
  const std::string suffix = unescaped(pattern.substr(field.end));
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened counts as having no frame present.
  if (listing == nullptr) return -1;
  long last = -1;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    // A name must be longer than the prefix and suffix together, so that at least one character is
    // left for the digits.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    FrameRange frame;
    std::string not_a_number;
    // Only the spelling the pattern makes for the number: "07" is not frame 7 of "%d", nor "7" of "%02d".
    if (digits.find_first_not_of("0123456789") != std::string::npos ||
        !parse_frame_range(digits, frame, not_a_number) ||
        frame_path(pattern, frame.first) != folder + name) {
      continue;
    }
    // Frames outside the range are ignored even when their files exist. For files 1 to 200, range
    // 1-100 gives 100 and range 150-300 gives 200.
    if (frame.first >= range.first && frame.first <= range.last) last = std::max(last, frame.first);
  }
  closedir(listing);
  return last;
}

}  // namespace quorva
