// The Python package's extension: judges pairs read from files or given as arrays with the program's own
// readers, checks and report, and hands the report back as the JSON text the program writes. The GIL is
// released while images are read and judged.
#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/string.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_image.h"
#include "pair_judge.h"
#include "report/findings_json.h"
#include "run_parameters.h"
#include "stereo_input.h"

namespace nb = nanobind;
using namespace nb::literals;

namespace quorva {
namespace {

// A pair that cannot be judged: unreadable, of different sizes, no device, no memory.
struct JudgingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The viewing conditions are checked by the program's own command-line reader, so that a value it refuses
// is refused here with the same words.
RunParameters conditions_of(int sampe_rate, double highest_lum, int display_resolution, double ratio,
                            const std::string& mode) {
  auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  const std::vector<std::string> words = {"QUORVA",
                                          "first",
                                          "second",
                                          "-s",
                                          std::to_string(sampe_rate),
                                          "-l",
                                          number(highest_lum),
                                          "-d",
                                          std::to_string(display_resolution),
                                          "-r",
                                          number(ratio),
                                          "--mode",
                                          mode};
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  RunParameters parameters;
  std::string error;
  if (!parse_command_line(static_cast<int>(argv.size()), argv.data(), parameters, &error))
    throw std::invalid_argument(error);
  return parameters;
}

using Pixels = nb::ndarray<nb::ro, nb::ndim<3>, nb::c_contig, nb::device::cpu>;

// An H × W × 3 array as the checks' float colour image: 8-bit values as they are, 16-bit ones as
// value · 255 / 65535, float ones taken as they stand (0–255, display-encoded, as the checks read them).
ColourImage colour_image_of(const Pixels& pixels, const char* which) {
  if (pixels.shape(2) != 3)
    throw std::invalid_argument(std::string(which) + " array must be height × width × 3 (red, green, blue)");
  ColourImage image;
  if (!image.Allocate(static_cast<std::int32_t>(pixels.shape(1)), static_cast<std::int32_t>(pixels.shape(0))))
    throw JudgingError(std::string("the memory for ") + which + " image cannot be had");
  const std::size_t n = image.rgb.size();
  const nb::dlpack::dtype type = pixels.dtype();
  if (type == nb::dtype<std::uint8_t>()) {
    const auto* v = static_cast<const std::uint8_t*>(pixels.data());
    for (std::size_t i = 0; i < n; ++i) image.rgb[i] = v[i];
  } else if (type == nb::dtype<std::uint16_t>()) {
    const auto* v = static_cast<const std::uint16_t*>(pixels.data());
    for (std::size_t i = 0; i < n; ++i) image.rgb[i] = sixteen_bit_to_colour(v[i]);
  } else if (type == nb::dtype<float>()) {
    const auto* v = static_cast<const float*>(pixels.data());
    for (std::size_t i = 0; i < n; ++i) image.rgb[i] = v[i];
  } else {
    throw std::invalid_argument(std::string(which) + " array must hold uint8, uint16 or float32 values");
  }
  return image;
}

// One device and one workspace for every pair it judges; the workspace is rebuilt only when the geometry
// changes.
class SessionBinding {
 public:
  std::string assess_files(const std::string& first, const std::string& second,
                           const RunParameters& conditions) {
    ColourImage a;
    ColourImage b;
    std::string error;
    if (!read_eye_images(first, second, StereoLayout::kTwoFiles, false, a, b, error))
      throw JudgingError(error);
    return judge(a, b, first, second, conditions);
  }

  std::string assess_arrays(const Pixels& first, const Pixels& second, const RunParameters& conditions) {
    ColourImage a = colour_image_of(first, "the first");
    ColourImage b = colour_image_of(second, "the second");
    return judge(a, b, "<array>", "<array>", conditions);
  }

 private:
  std::string judge(ColourImage& a, ColourImage& b, const std::string& first, const std::string& second,
                    const RunParameters& conditions) {
    if (!session_.status().ok) throw JudgingError(session_.status().message);
    const int width = a.width;
    const int height = a.height;
    JudgeSteps steps;
    Findings findings;
    const PairFault fault = judge_pair(session_, a, b, conditions, true, steps, findings);
    if (!fault.ok()) throw JudgingError(fault.message);
    const RunContext run{first, second, width, height, conditions.Display_Resolution, conditions.Ratio};
    return findings_json(findings, run).dump();
  }

  Session session_;
};

}  // namespace
}  // namespace quorva

NB_MODULE(_quorva, m) {
  using quorva::RunParameters;
  using quorva::SessionBinding;
  nb::exception<quorva::JudgingError>(m, "QuorvaError", PyExc_RuntimeError);

  m.def("conditions", &quorva::conditions_of, "sampe_rate"_a, "highest_lum"_a, "display_resolution"_a,
        "ratio"_a, "mode"_a, "The viewing conditions, checked as the program checks them.");
  nb::class_<RunParameters>(m, "Conditions");

  nb::class_<SessionBinding>(m, "Session")
      .def(nb::init<>())
      .def("assess_files", &SessionBinding::assess_files, "first"_a, "second"_a, "conditions"_a,
           nb::call_guard<nb::gil_scoped_release>())
      .def("assess_arrays", &SessionBinding::assess_arrays, "first"_a, "second"_a, "conditions"_a,
           nb::call_guard<nb::gil_scoped_release>());
}
