// Fuzzes the command line: the input is split at zero bytes into the words after the program's name.
// Whatever the words, parsing ends in values the run can use or in a refusal that says why.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/run_parameters.h"
#include "quorvagpu/viewing_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"QUORVA"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());

  quorva::RunParameters p;
  std::string error;
  const bool accepted = quorva::parse_command_line(static_cast<int>(argv.size()), argv.data(), p, &error);
  if (!accepted) {
    if (argv.size() >= 3 && error.empty()) std::abort();
    return 0;
  }
  if (!error.empty() || p.Sampe_rate < 1 || p.Display_Resolution < 0) std::abort();
  if (!std::isfinite(p.Highest_Lum) || p.Highest_Lum < 0 || !std::isfinite(p.Ratio) || p.Ratio < 0)
    std::abort();
  const quorva::ViewingGeometry g = quorva::compute_viewing_geometry(p.Display_Resolution, p.Ratio);
  if (g.windowsize > 0 && g.windowsize % 2 == 0) std::abort();
  (void)quorva::long_run_note(p.Sampe_rate);
  return 0;
}
