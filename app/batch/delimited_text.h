// Lines of comma- or tab-separated fields, as spreadsheets and pipeline scripts write them: a field may be
// quoted with double quotes, and a quote inside a quoted field is doubled.
#pragma once

#include <string>
#include <vector>

namespace quorva {

// The separator of a list: a tab when the line holds one, a comma otherwise.
char detect_separator(const std::string& line);

// Splits one line into its fields. False when a quoted field is not closed.
bool split_fields(const std::string& line, char separator, std::vector<std::string>& fields);

// A field as it must be written to read back as itself: quoted when it holds the separator, a quote or a
// line break.
std::string quoted_field(const std::string& field, char separator);

}  // namespace quorva
