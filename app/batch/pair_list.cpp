/*
 * Reads a CSV or TSV list of pairs, line by line, into PairJobs. The first line that is neither
 * blank nor a comment fixes the separator. If that line names a left or right column, it is a
 * header that gives each column its role; otherwise the default roles {0, 1} take the left and
 * right paths from two columns. Each later line goes through read_pair, which copies the paths,
 * applies any non-empty option cells over the defaults and settles the conditions. The first bad
 * line ends the read with a refusal, and the jobs read before it stay in `jobs`.
 */
#include "batch/pair_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "batch/delimited_text.h"

namespace quorva {
namespace {

// The columns a header may name beside `left` and `right`: each an option of the judgement, taking the
// option's values.
struct OptionColumn {
  const char* name;
  const char* option;
};
// Each column name maps to the command-line option that set_judgement_option applies to the cell's
// value.
const OptionColumn kOptionColumns[] = {
    {"sampe_rate", "-s"}, {"highest_lum", "-l"},      {"display_resolution", "-d"}, {"ratio", "-r"},
    {"mode", "--mode"},   {"parallax", "--parallax"}, {"comfort", "--comfort"}};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// What each column of the list holds: 0 left, 1 right, 2 + k the option of kOptionColumns[k].
using ColumnRoles = std::vector<int>;

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A first line naming a `left` or `right` column is a header: no image path is spelt like that.
bool is_header(const std::vector<std::string>& fields) {
  for (const std::string& field : fields) {
    const std::string name = trimmed(field);
    if (name == "left" || name == "right") return true;
  }
  return false;
}

bool read_header(const std::vector<std::string>& names, ColumnRoles& roles, std::string& fault) {
  roles.clear();
  bool has_left = false;
  bool has_right = false;
  for (const std::string& raw : names) {
    const std::string name = trimmed(raw);
    int role = name == "left" ? 0 : name == "right" ? 1 : -1;
    has_left = has_left || role == 0;
    has_right = has_right || role == 1;
    for (std::size_t k = 0; k < std::size(kOptionColumns); ++k) {
      if (name == kOptionColumns[k].name) role = 2 + static_cast<int>(k);
    }
    // A name that is none of left, right or an option column keeps role -1, and the whole header
    // is refused.
    if (role == -1) {
      fault = "unknown column '" + name + "' (known: left, right";
      for (const OptionColumn& column : kOptionColumns) fault += std::string(", ") + column.name;
      fault += ")";
      return false;
    }
    // A column named twice is accepted. In read_pair the later of two left columns wins, and a
    // repeated option is applied in column order.
    roles.push_back(role);
  }
  // Both paths are required, so a header holding only option columns is refused.
  if (!has_left || !has_right) fault = "the header needs both a 'left' and a 'right' column";
  return has_left && has_right;
}

bool read_pair(const std::vector<std::string>& fields, const ColumnRoles& roles, PairJob& job,
               std::string& fault) {
  // Every line needs as many fields as there are roles. Without a header that is two, so
  // "a.png,b.png,x" gives "3 fields where 2 are expected".
  if (fields.size() != roles.size()) {
    fault = std::to_string(fields.size()) + " fields where " + std::to_string(roles.size()) +
            " are expected" + (roles.size() == 2 ? " (name the columns in a header line to add more)" : "");
    return false;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Paths are kept as written, spaces included, while option values are trimmed.
    if (roles[i] == 0) job.left = fields[i];
    if (roles[i] == 1) job.right = fields[i];
    const std::string value = trimmed(fields[i]);
    if (roles[i] > 1 && !value.empty() &&
        !set_judgement_option(kOptionColumns[roles[i] - 2].option, value.c_str(), job.conditions, &fault)) {
      return false;
    }
  }
  if (job.left.empty() || job.right.empty()) {
    fault = "a pair needs both a left and a right path";
    return false;
  }
  // Settled only after every cell is applied, so the check sees the pair's combined conditions.
  return settle_judgement_conditions(job.conditions, &fault);
}

}  // namespace

Status read_pair_list(const std::string& path, const JudgementOptions& defaults, std::vector<PairJob>& jobs) {
  std::ifstream file(path);
  if (!file) return failed("cannot read the list '" + path + "': " + std::strerror(errno));
  ColumnRoles roles{0, 1};
  char separator = 0;
  std::vector<std::string> fields;
  std::string line;
  std::string fault;
  for (long number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Spreadsheets save UTF-8 text with a byte-order mark before the first line.
    if (number == 1 && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, sizeof kByteOrderMark - 1);
    // A line is a comment only when '#' is its very first character; with spaces before the '#' it
    // is read as data.
    if (trimmed(line).empty() || line[0] == '#') continue;
    // The separator stays 0 until the first line that is kept. That line alone decides the
    // separator, and it alone may be a header.
    const bool first = separator == 0;
    if (first) separator = detect_separator(line);
    PairJob job;
    // frame is the file's line number, with blank and comment lines counted.
    job.frame = number;
    job.conditions = defaults;
    if (!split_fields(line, separator, fields)) {
      fault = "a quoted field is not closed";
    } else if (first && is_header(fields)) {
      // A header that is refused falls through to the refusal below, carrying read_header's fault.
      if (read_header(fields, roles, fault)) continue;
    } else if (read_pair(fields, roles, job, fault)) {
      jobs.push_back(job);
      continue;
    }
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): built once, as the loop ends here
    return refused("'" + path + "' line " + std::to_string(number) + ": " + fault);
  }
  // A read error, unlike the end of the file, fails the list even after some jobs were read.
  if (file.bad()) return failed("cannot read the list '" + path + "': " + std::strerror(errno));
  return {};
}

}  // namespace quorva
