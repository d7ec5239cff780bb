#include "batch/frame_pattern.h"

#include <cctype>
#include <cstdlib>

namespace quorva {
namespace {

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
    if (j < pattern.size() && pattern[j] == '%') {
      i = j;
      continue;
    }
    int width = 0;
    if (j < pattern.size() && pattern[j] == '0') {
      ++j;
      while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 100) {
        width = width * 10 + (pattern[j++] - '0');
      }
      if (width == 0) return -1;
    }
    if (j >= pattern.size() || pattern[j] != 'd') return -1;
    if (found++ == 0) field = FrameField{i, j + 1, width};
    i = j;
  }
  return found;
}

}  // namespace

bool has_frame_field(const std::string& path) {
  FrameField field;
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
  if (static_cast<int>(number.size()) < field.width) number.insert(0, field.width - number.size(), '0');
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i == field.begin) {
      path += number;
      i = field.end - 1;
    } else {
      path += pattern[i];
      if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') ++i;
    }
  }
  return path;
}

bool parse_frame_range(const std::string& text, FrameRange& range) {
  const char* p = text.c_str();
  auto number = [&p](long& value) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    value = std::strtol(p, &end, 10);
    p = end;
    return value < 1000000000L;
  };
  if (!number(range.first)) return false;
  range.last = range.first;
  if (*p == '-') {
    ++p;
    if (!number(range.last)) return false;
  }
  return *p == '\0' && range.first <= range.last;
}

}  // namespace quorva
