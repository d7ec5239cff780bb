/*
 * Reads a JSON object whose keys name measures and whose values give their warning and fault
 * levels, writing each into the matching member of QcLimits found through qc_limit_table. A level
 * absent from an entry keeps the value the limits already had. The first bad entry stops the
 * reading with a message naming the file and measure; entries read before it stay written.
 */
#include "judging/qc_limits_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quorva {
namespace {

bool read_level(const nlohmann::json& entry, const char* level, bool may_be_never, double& value,
                std::string& why) {
  // A missing level is not an error; `value` is left untouched.
  if (!entry.contains(level)) return true;
  const nlohmann::json& v = entry[level];
  if (v.is_null() && may_be_never) {
    // Only the fault level may be null. It becomes infinity, so the warning-below-fault check that
    // follows holds for any warning level.
    value = std::numeric_limits<double>::infinity();
    return true;
  }
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
    why = std::string("\"") + level + "\" must be a finite number of 0 or more" +
          (may_be_never ? ", or null" : "");
    return false;
  }
  value = v.get<double>();
  return true;
}

}  // namespace

bool read_qc_limits(const std::string& path, QcLimits& limits, std::string& error) {
  const std::string where = "--qc-limits '" + path + "': ";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = where + "cannot be read";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions off, a syntax error marks the result as discarded instead of throwing.
  const nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = where + "is not a JSON object of measures";
    return false;
  }
  for (const auto& item : root.items()) {
    const std::string& name = item.key();
    const nlohmann::json& entry = item.value();
    const auto refuse = [&](const std::string& why) {
      error.assign(where).append("'").append(name).append("'").append(why);
      return false;
    };
    const QcLimitEntry* row = nullptr;
    for (const QcLimitEntry& r : qc_limit_table())
      if (name == r.name) row = &r;
    if (!row) return refuse(" is not a measure with limits");
    if (!entry.is_object()) return refuse(" must be an object with \"warning\" and \"fault\"");
    QcLevels& levels = limits.*(row->levels);
    std::string why;
    if (!read_level(entry, "warning", false, levels.warning, why) ||
        !read_level(entry, "fault", true, levels.fault, why)) {
      return refuse(": " + why);
    }
    // The check comes after both levels are read, so a given warning is compared with a fault kept
    // from before: an entry {"warning": 2} alone is refused when the existing fault is below 2.
    if (levels.warning > levels.fault) return refuse(": the warning level is above the fault level");
  }
  return true;
}

}  // namespace quorva
