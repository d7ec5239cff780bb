// The Python package's extension: judges pairs read from files or given as arrays with the program's own
// readers, checks and report, and hands the report back as Python objects built straight from the report the
// program writes as JSON, its merged planes as numpy arrays. The GIL is released while images are read and
// judged.
#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/string.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "images/bmp_image.h"
#include "images/colour_image.h"
#include "inputs/stereo_input.h"
#include "judging/judgement_conditions.h"
#include "judging/memory_budget.h"
#include "judging/qc_limits_file.h"
#include "quorvagpu/judgement.h"
#include "report/findings_json.h"

namespace nb = nanobind;
using namespace nb::literals;

namespace quorva {
namespace {

// A pair that cannot be judged: unreadable, of different sizes, no device, no memory.
struct JudgingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number of a viewing condition, as Python may give it (an int, or a float that is whole). Python
// floats reach here as doubles, so that nan, inf and 2.5 are refused in words rather than by a type error.
int whole_condition(const char* name, double value) {
  if (std::isfinite(value) && value == std::floor(value) && value >= INT_MIN && value <= INT_MAX) {
    return static_cast<int>(value);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s=%g: must be a whole number", name, value);
  throw std::invalid_argument(text);
}

// The conditions are read by the program's own readers of its options, so that a value it refuses is
// refused here with the same words.
JudgementOptions conditions_of(double sampling_rate, const std::string& sampling_rate_name,
                               double highest_lum, double display_resolution, double ratio,
                               const std::string& mode, const std::string& parallax, double comfort, bool qc,
                               const std::string& qc_limits) {
  auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  std::vector<std::pair<std::string, std::string>> options = {
      {"-s", std::to_string(whole_condition(sampling_rate_name.c_str(), sampling_rate))},
      {"-l", number(highest_lum)},
      {"-d", std::to_string(whole_condition("display_resolution", display_resolution))},
      {"-r", number(ratio)},
      {"--mode", mode},
      {"--comfort", number(comfort)}};
  // Left out when not given, so that qc=True alone implies the compensated mode, as --qc does.
  if (!parallax.empty()) options.emplace_back("--parallax", parallax);
  if (!qc_limits.empty()) options.emplace_back("--qc-limits", qc_limits);
  JudgementOptions conditions;
  conditions.parallax.qc = qc;
  std::string error;
  for (const auto& [option, value] : options) {
    if (!set_judgement_option(option, value.c_str(), conditions, &error)) throw std::invalid_argument(error);
  }
  if (!settle_judgement_conditions(conditions, &error)) throw std::invalid_argument(error);
  return conditions;
}

// Any strides, so that a view (a slice, a broadcast) is read where it lies, never copied whole first.
using Pixels = nb::ndarray<nb::ro, nb::ndim<3>, nb::device::cpu>;

template <typename T, typename Convert>
void read_pixels(const Pixels& pixels, ColourImage& image, Convert convert) {
  const auto* values = static_cast<const T*>(pixels.data());
  const std::int64_t down = pixels.stride(0);
  const std::int64_t across = pixels.stride(1);
  const std::int64_t channel = pixels.stride(2);
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x) {
      const T* pixel = values + y * down + x * across;
      float* out = image.at(x, y);
      for (int c = 0; c < 3; ++c) out[c] = convert(pixel[c * channel]);
    }
  }
}

// Refuses an array as a file of its size is refused: beyond the size limit, or needing more memory than the
// process can have, before any memory is taken for it.
void check_array_size(const Pixels& pixels, const char* which, const JudgementOptions& conditions) {
  if (pixels.shape(2) != 3)
    throw std::invalid_argument(std::string(which) + " array must be height × width × 3 (red, green, blue)");
  const auto width = static_cast<std::int64_t>(pixels.shape(1));
  const auto height = static_cast<std::int64_t>(pixels.shape(0));
  std::string refusal = oversize_reason(width, height);
  if (refusal.empty()) {
    refusal = memory_for_files(width, height, conditions).message;
  }
  if (!refusal.empty()) throw JudgingError(std::string(which) + " array: " + refusal);
}

// An H × W × 3 array as the checks' float colour image: 8-bit values as they are, 16-bit ones as
// value · 255 / 65535, float ones taken as they stand (0–255, display-encoded, as the checks read them;
// the judgement brings NaN and values outside 0–255 into the range).
ColourImage colour_image_of(const Pixels& pixels, const char* which) {
  const nb::dlpack::dtype type = pixels.dtype();
  if (type != nb::dtype<std::uint8_t>() && type != nb::dtype<std::uint16_t>() && type != nb::dtype<float>())
    throw std::invalid_argument(std::string(which) + " array must hold uint8, uint16 or float32 values");
  ColourImage image;
  if (!image.Allocate(static_cast<std::int32_t>(pixels.shape(1)), static_cast<std::int32_t>(pixels.shape(0))))
    throw JudgingError(std::string("the memory for ") + which + " image cannot be had");
  if (type == nb::dtype<std::uint8_t>()) {
    read_pixels<std::uint8_t>(pixels, image, [](std::uint8_t v) { return static_cast<float>(v); });
  } else if (type == nb::dtype<std::uint16_t>()) {
    read_pixels<std::uint16_t>(pixels, image, sixteen_bit_to_colour);
  } else {
    read_pixels<float>(pixels, image, [](float v) { return v; });
  }
  return image;
}

// An offset's merged plane, windows down × across, as a numpy array of the floats the report holds.
nb::object merged_plane(const Json& values, std::size_t down, std::size_t across) {
  auto floats = std::make_unique<std::vector<float>>();
  floats->reserve(values.size());
  for (const Json& v : values) floats->push_back(v.is_number() ? v.get<float>() : NAN);
  if (floats->size() != down * across) throw JudgingError("a merged plane does not fill the window grid");
  float* data = floats->data();
  nb::capsule owner(floats.get(), [](void* held) noexcept { delete static_cast<std::vector<float>*>(held); });
  floats.release();
  return nb::cast(nb::ndarray<nb::numpy, float, nb::ndim<2>>(data, {down, across}, owner));
}

// A float of the report as Python reads it from the JSON text: the fewest digits that read back to the same
// float, read as a double.
double as_written(float number) {
  char text[64];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, number);
  *written.ptr = '\0';
  return std::strtod(text, nullptr);
}

// The window grid, windows down × across, whose shape an offset's merged plane takes.
struct PlaneShape {
  std::size_t down;
  std::size_t across;
};

// A value of the report as Python has it from the JSON text: a number that is not finite, which the text
// writes as null, is None; an offset's merged plane (the one field named "merged") is a numpy array.
nb::object python_value(const Json& value, const PlaneShape& plane) {
  using Type = Json::value_t;
  switch (value.type()) {
    case Type::boolean:
      return nb::bool_(value.get<bool>());
    case Type::number_integer:
      return nb::int_(value.get<std::int64_t>());
    case Type::number_unsigned:
      return nb::int_(value.get<std::uint64_t>());
    case Type::number_float: {
      const float number = value.get<float>();
      return std::isfinite(number) ? nb::object(nb::float_(as_written(number))) : nb::none();
    }
    case Type::string: {
      const std::string& text = value.get_ref<const std::string&>();
      return nb::str(text.data(), text.size());
    }
    case Type::array: {
      nb::list list;
      for (const Json& item : value) list.append(python_value(item, plane));
      return list;
    }
    case Type::object: {
      nb::dict dict;
      for (const auto& [key, item] : value.items()) {
        dict[nb::str(key.data(), key.size())] =
            key == "merged" ? merged_plane(item, plane.down, plane.across) : python_value(item, plane);
      }
      return dict;
    }
    default:
      return nb::none();
  }
}

// The report as a dict, each offset's merged plane a numpy array.
nb::object python_report(const Json& report) {
  const Json& geometry = report.at("geometry");
  return python_value(
      report, {geometry.at("y_threads").get<std::size_t>(), geometry.at("x_threads").get<std::size_t>()});
}

// One device and one workspace for every pair it judges; the workspace is rebuilt only when the geometry
// changes.
class SessionBinding {
 public:
  nb::object assess_files(const std::string& first, const std::string& second,
                          const JudgementOptions& conditions) {
    Json report;
    {
      const nb::gil_scoped_release released;
      ColourImage a;
      ColourImage b;
      std::string error;
      if (!read_eye_images(first, second, StereoLayout::kTwoFiles, false, a, b, error))
        throw JudgingError(error);
      report = judge(a, b, first, second, conditions);
    }
    return python_report(report);
  }

  nb::object assess_arrays(const Pixels& first, const Pixels& second, const JudgementOptions& conditions) {
    Json report;
    {
      const nb::gil_scoped_release released;
      check_array_size(first, "the first", conditions);
      check_array_size(second, "the second", conditions);
      ColourImage a = colour_image_of(first, "the first");
      ColourImage b = colour_image_of(second, "the second");
      report = judge(a, b, "<array>", "<array>", conditions);
    }
    return python_report(report);
  }

 private:
  // One pair at a time: calls from several threads take turns, as the session's workspace holds one pair.
  Json judge(ColourImage& a, ColourImage& b, const std::string& first, const std::string& second,
             const JudgementOptions& conditions) {
    const std::lock_guard<std::mutex> one_at_a_time(judging_);
    if (!session_.status().ok) throw JudgingError(session_.status().message);
    QcLimits limits;
    std::string error;
    if (!conditions.qc_limits.empty() && !read_qc_limits(conditions.qc_limits, limits, error))
      throw JudgingError(error);
    Judgement judgement;
    const Status status = session_.judge(a, b, conditions, limits, Keeping::kEverything, judgement);
    if (!status.ok) throw JudgingError(status.message);
    RunContext run{first,           second, judgement.width, judgement.height, conditions.Display_Resolution,
                   conditions.Ratio};
    run.parallax = judgement.parallax_report();
    run.qc = judgement.qc_report();
    return findings_json(judgement.findings, run);
  }

  std::mutex judging_;
  Session session_;
};

}  // namespace
}  // namespace quorva

NB_MODULE(_quorva, m) {
  using quorva::JudgementOptions;
  using quorva::SessionBinding;
  nb::exception<quorva::JudgingError>(m, "QuorvaError", PyExc_RuntimeError);

  m.def("conditions", &quorva::conditions_of, "sampling_rate"_a, "sampling_rate_name"_a, "highest_lum"_a,
        "display_resolution"_a, "ratio"_a, "mode"_a, "parallax"_a, "comfort"_a, "qc"_a, "qc_limits"_a,
        "The viewing conditions and the options of the judgement, checked as the program checks them.");
  nb::class_<JudgementOptions>(m, "Conditions");

  nb::class_<SessionBinding>(m, "Session")
      .def(nb::init<>())
      .def("assess_files", &SessionBinding::assess_files, "first"_a, "second"_a, "conditions"_a)
      .def("assess_arrays", &SessionBinding::assess_arrays, "first"_a, "second"_a, "conditions"_a);
}
