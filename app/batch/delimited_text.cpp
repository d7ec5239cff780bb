/*
 * Reads and writes delimited fields. split_fields reverses quoted_field for one line: a quote
 * toggles quoted mode, and a doubled quote inside it stands for one quote.
 */
#include "batch/delimited_text.h"

namespace quorva {

// A single tab anywhere makes the line tab-separated, even when it also holds commas.
char detect_separator(const std::string& line) { return line.find('\t') != std::string::npos ? '\t' : ','; }

// Quotes may start mid-field: a"b,c"d is one field, ab,cd. An empty line yields one empty field,
// and a trailing separator adds an empty last field.
bool split_fields(const std::string& line, char separator, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return !quoted;
}

std::string quoted_field(const std::string& field, char separator) {
  // Fields without the separator, quotes or line breaks are written as they are.
  if (field.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) return field;
  std::string result = "\"";
  for (const char c : field) {
    if (c == '"') result += '"';
    result += c;
  }
  return result + '"';
}

}  // namespace quorva
