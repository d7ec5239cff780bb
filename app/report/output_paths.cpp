#include "report/output_paths.h"

#include <cstddef>

#include "report/output_target.h"

namespace quorva {
namespace {

std::string named(const RequestedOutput& output) {
  return output.option + (output.path == "-" ? " - (standard output)" : " '" + output.path + "'");
}

}  // namespace

bool outputs_kept_apart(const std::vector<RequestedOutput>& outputs, const std::vector<std::string>& inputs,
                        std::string& error) {
  std::vector<std::size_t> found;  // of `outputs`, those that lead to a file that is not the null device
  std::vector<OutputTarget> targets;
  bool any_existing = false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    OutputTarget target;
    std::string unreachable;
    if (!find_output_target(outputs[i].path, target, unreachable) || target.null_device) continue;
    for (std::size_t j = 0; j < targets.size(); ++j) {
      if (targets[j].identity == target.identity) {
        error = named(outputs[found[j]]) + " and " + named(outputs[i]) +
                " are the same file: each output needs a file of its own";
        return false;
      }
    }
    any_existing = any_existing || target.exists;
    found.push_back(i);
    targets.push_back(target);
  }
  // An input is a file that is there, so only an output that is there already can be one.
  if (!any_existing) return true;
  for (const std::string& input : inputs) {
    FileIdentity identity;
    if (input.empty() || !existing_file_identity(input, identity)) continue;
    for (std::size_t j = 0; j < targets.size(); ++j) {
      if (targets[j].exists && targets[j].identity == identity) {
        error = named(outputs[found[j]]) + " is the input '" + input + "': an output never replaces an input";
        return false;
      }
    }
  }
  return true;
}

}  // namespace quorva
