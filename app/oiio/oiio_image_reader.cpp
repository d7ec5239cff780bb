#include "oiio/oiio_image_reader.h"

#include <OpenImageIO/color.h>
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "images/bmp_image.h"
#include "oiio/format_readers.h"
#include "oiio/pixel_data_claim.h"

namespace quorva {
namespace {

using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// Reading keeps at most three channels, but decoders hold whole rows or tiles of every channel: a header that
// claims thousands of channels or giant tiles is refused before it can ask for that memory.
constexpr int kMaxChannels = 64;
constexpr OIIO::imagesize_t kMaxTileBytes = OIIO::imagesize_t{1} << 28;
// Parts looked at for views; multi-view files have a handful.
constexpr int kMaxParts = 64;

// libpng prints its own complaint about a damaged file on standard error; the program reports the failure
// once, in its own words, so standard error is closed to the codecs while a file is decoded.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// Where one eye's colour lives: the part, and the channels of red, green and blue (one channel three times
// for grey).
struct ChannelSource {
  int subimage = 0;
  std::array<int, 3> channels{};
};

// OpenImageIO's messages can run over several lines; the first says what went wrong.
std::string first_line(const std::string& message) {
  const std::string line = message.substr(0, message.find('\n'));
  return line.empty() ? "the file could not be decoded" : line;
}

bool fail(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

// The first three channels that are not alpha, or the first one as grey when there are fewer.
bool colour_channels(const ImageSpec& spec, std::array<int, 3>& channels) {
  std::vector<int> colour;
  for (int c = 0; c < spec.nchannels && colour.size() < 3; ++c) {
    if (c != spec.alpha_channel) colour.push_back(c);
  }
  if (colour.empty()) return false;
  channels = colour.size() == 3 ? std::array<int, 3>{colour[0], colour[1], colour[2]}
                                : std::array<int, 3>{colour[0], colour[0], colour[0]};
  return true;
}

std::string header_fault(const ImageSpec& spec) {
  if (spec.width <= 0 || spec.height <= 0) return "the image has no pixels";
  std::string too_large = oversize_reason(spec.width, spec.height);
  if (!too_large.empty()) return too_large;
  if (spec.depth != 1) return "volume images cannot be read";
  if (spec.nchannels > kMaxChannels) {
    return std::to_string(spec.nchannels) + " channels is more than this program reads (at most " +
           std::to_string(kMaxChannels) + ")";
  }
  if (spec.tile_width > 0 && spec.tile_bytes(true) > kMaxTileBytes) return "the image's tiles are too large";
  return "";
}

// Reads the chosen channels as `T` into three interleaved slots per pixel. A run of three neighbouring
// channels is one read; otherwise each channel is read into its slot and repeats are copied.
template <typename T>
bool read_samples(ImageInput& in, const ChannelSource& source, TypeDesc type, T* samples,
                  std::size_t pixels) {
  const auto& ch = source.channels;
  const OIIO::stride_t pixel_stride = 3 * sizeof(T);
  if (ch[1] == ch[0] + 1 && ch[2] == ch[1] + 1) {
    return in.read_image(source.subimage, 0, ch[0], ch[0] + 3, type, samples, pixel_stride);
  }
  for (int k = 0; k < 3; ++k) {
    int same = 0;
    while (same < k && ch[same] != ch[k]) ++same;
    if (same < k) {
      for (std::size_t i = 0; i < pixels; ++i) samples[3 * i + k] = samples[3 * i + same];
    } else if (!in.read_image(source.subimage, 0, ch[k], ch[k] + 1, type, samples + k, pixel_stride)) {
      return false;
    }
  }
  return true;
}

// The colour space of a file's floats. PFM files name none (the reader's "Rec709" is its default for every
// PNM file, which no conversion knows); their floats are linear, as OpenEXR's and HDR's are.
std::string float_colour_space(const ImageSpec& spec, const std::string& format_name) {
  if (format_name == "pnm") return "linear";
  return spec.get_string_attribute("oiio:ColorSpace", "linear");
}

// Floating-point samples become display values: sRGB-encoded from the colour space `from`.
bool encode_floats_as_srgb(const std::string& from, ColourImage& image, std::string& why) {
  for (float& v : image.rgb) {
    if (std::isnan(v)) v = 0.0f;  // black, whatever the conversion would make of it
  }
  static const OIIO::ColorConfig config;
  if (!OIIO::Strutil::iequals(from, "sRGB")) {
    const OIIO::ColorProcessorHandle processor = config.createColorProcessor(from, "sRGB");
    if (!processor) return fail(why, "cannot convert its colour space \"" + from + "\" to sRGB");
    processor->apply(image.rgb.data(), image.width, image.height, 3, sizeof(float), 3 * sizeof(float),
                     OIIO::stride_t{3 * sizeof(float)} * image.width);
  }
  return true;
}

// Turns the image as the file's orientation tag says, so that it is judged as it is displayed.
bool apply_orientation(int orientation, ColourImage& image, std::string& why) {
  if (orientation <= 1 || orientation > 8) return true;
  ImageSpec spec(image.width, image.height, 3, TypeDesc::FLOAT);
  spec.attribute("Orientation", orientation);
  const OIIO::ImageBuf stored(spec, image.rgb.data());
  const OIIO::ImageBuf shown = OIIO::ImageBufAlgo::reorient(stored);
  ColourImage turned;
  if (shown.has_error() || !turned.Allocate(shown.spec().width, shown.spec().height) ||
      !shown.get_pixels(shown.roi(), TypeDesc::FLOAT, turned.rgb.data())) {
    return fail(why, "not enough memory to turn the image upright");
  }
  image = std::move(turned);
  return true;
}

// 0–1 → 0–255, held to the range; NaN becomes 0.
float unit_to_byte_scale(float v) { return (v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f; }

// Reads 8- or 16-bit samples as they are stored and turns each into its float with `convert`; throws
// std::bad_alloc when their memory cannot be had.
template <typename T, typename Convert>
bool read_integer_samples(ImageInput& in, const ChannelSource& source, TypeDesc type, ColourImage& image,
                          Convert convert) {
  const std::size_t pixels = image.rgb.size() / 3;
  std::vector<T> samples(3 * pixels);
  if (!read_samples(in, source, type, samples.data(), pixels)) return false;
  for (std::size_t i = 0; i < samples.size(); ++i) image.rgb[i] = convert(samples[i]);
  return true;
}

// The size the image is displayed at: orientations 5 to 8 turn it a quarter.
bool turned_a_quarter(int orientation) { return orientation >= 5 && orientation <= 8; }

// `file_bytes`: the size of the file, which must be able to hold what its header claims.
bool read_source(ImageInput& in, const ChannelSource& source, std::uint64_t file_bytes, ColourImage& image,
                 std::string& why, const SizeCheck& check) {
  if (!in.seek_subimage(source.subimage, 0)) return fail(why, first_line(in.geterror()));
  const ImageSpec spec = in.spec();
  std::string fault = header_fault(spec);
  if (fault.empty()) fault = short_file_reason(spec, in.format_name(), file_bytes);
  const bool turned = turned_a_quarter(spec.get_int_attribute("Orientation", 1));
  if (fault.empty())
    fault = refusal_of(check, turned ? spec.height : spec.width, turned ? spec.width : spec.height);
  if (!fault.empty()) return fail(why, fault);

  ColourImage loaded;
  if (!loaded.Allocate(spec.width, spec.height)) return fail(why, "not enough memory for the image");
  bool read = false;
  try {
    if (spec.format == TypeDesc::UINT8) {
      read = read_integer_samples<std::uint8_t>(in, source, TypeDesc::UINT8, loaded,
                                                [](std::uint8_t v) { return float(v); });
    } else if (spec.format == TypeDesc::UINT16) {
      read = read_integer_samples<std::uint16_t>(in, source, TypeDesc::UINT16, loaded, sixteen_bit_to_colour);
    } else {
      read = read_samples(in, source, TypeDesc::FLOAT, loaded.rgb.data(), loaded.rgb.size() / 3);
      if (read && spec.format.is_floating_point() &&
          !encode_floats_as_srgb(float_colour_space(spec, in.format_name()), loaded, why)) {
        return false;
      }
      for (float& v : loaded.rgb) v = unit_to_byte_scale(v);
    }
  } catch (const std::bad_alloc&) {
    return fail(why, "not enough memory for the image");
  }
  // Some decoders fill what a damaged file lacks and only leave a message; such a file is refused too. Some
  // fail without a word (DPX cut short).
  const std::string message = in.geterror();
  if (!read || !message.empty()) {
    return fail(why, message.empty() ? "the pixels cannot be decoded (the file may be cut short)"
                                     : first_line(message));
  }
  if (!apply_orientation(spec.get_int_attribute("Orientation", 1), loaded, why)) return false;
  image = std::move(loaded);
  return true;
}

// Opens a file for reading, saying why not in the words of the system when it cannot be opened at all.
std::unique_ptr<ImageInput> open_input(const std::string& path, std::string& why,
                                       OIIO::Filesystem::IOProxy* proxy = nullptr) {
  if (!proxy && !std::ifstream(path, std::ios::binary)) {
    why = std::strerror(errno);
    return nullptr;
  }
  // Colour is read as stored, never multiplied by an alpha channel that the checks ignore.
  ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  if (proxy) config.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  auto in = ImageInput::open(path, &config, proxy);
  if (!in) why = "not an image this program can read (" + first_line(OIIO::geterror()) + ")";
  return in;
}

// The codecs name the file they read; an image held in memory has only the name made up for it, which the
// user never gave, so it is taken out of their messages.
std::string without_name(std::string message, const std::string& name) {
  const auto replace_all = [&message](const std::string& from, const std::string& to) {
    for (std::size_t at = message.find(from); at != std::string::npos;
         at = message.find(from, at + to.size())) {
      message.replace(at, from.size(), to);
    }
  };
  replace_all(" (\"" + name + "\")", "");
  replace_all("\"" + name + "\"", "the image");
  replace_all(name, "the image");
  return message;
}

bool read_first_image(const std::string& name, ColourImage& image, std::string& why,
                      OIIO::Filesystem::IOProxy* proxy, const SizeCheck& check) {
  const QuietStandardError quiet;
  const auto in = open_input(name, why, proxy);
  bool read = in != nullptr;
  ChannelSource source;
  if (read && !colour_channels(in->spec(), source.channels))
    read = fail(why, "the image has only an alpha channel");
  if (read) {
    read = read_source(*in, source, proxy ? proxy->size() : OIIO::Filesystem::file_size(name), image, why,
                       check);
  }
  if (!read && proxy) why = without_name(why, name);
  return read;
}

// The channel of `colour` ("R") in `view`: "view.R", or plain "R" in the file's default view.
int view_channel(const ImageSpec& spec, const std::string& view, const std::string& default_view,
                 const std::string& colour) {
  const int prefixed = spec.channelindex(view + "." + colour);
  return prefixed >= 0 || view != default_view ? prefixed : spec.channelindex(colour);
}

// The sources of the left and right views: parts named by their "view" attribute, or channels named after the
// views listed in "multiView" (the first one is the default view, whose channels may go without prefix).
bool find_views(ImageInput& in, ChannelSource& left, ChannelSource& right) {
  bool found_left = false;
  bool found_right = false;
  for (int s = 0; s < kMaxParts && in.seek_subimage(s, 0); ++s) {
    const std::string view = in.spec().get_string_attribute("view");
    ChannelSource source{s, {}};
    if (view == "left" && !found_left) found_left = colour_channels(in.spec(), (left = source).channels);
    if (view == "right" && !found_right) found_right = colour_channels(in.spec(), (right = source).channels);
  }
  (void)in.geterror();
  if (found_left && found_right) return true;
  if (!in.seek_subimage(0, 0)) return (void)in.geterror(), false;
  const ImageSpec& spec = in.spec();
  const OIIO::ParamValue* views = spec.find_attribute("multiView");
  const std::string default_view =
      views && views->type().basetype == TypeDesc::STRING ? views->get_ustring_indexed(0).string() : "";
  for (ChannelSource* eye : {&left, &right}) {
    const std::string name = eye == &left ? "left" : "right";
    *eye = ChannelSource{0, {}};
    for (int k = 0; k < 3; ++k) {
      eye->channels[k] = view_channel(spec, name, default_view, std::string(1, "RGB"[k]));
      if (eye->channels[k] < 0) return false;
    }
  }
  return true;
}

}  // namespace

bool read_oiio_image(const std::string& path, ColourImage& image, std::string& why, const SizeCheck& check) {
  return read_first_image(path, image, why, nullptr, check);
}

bool read_oiio_image_in_memory(const std::uint8_t* bytes, std::size_t size, const std::string& extension,
                               ColourImage& image, std::string& why, const SizeCheck& check) {
  OIIO::Filesystem::IOMemReader memory(bytes, size);
  return read_first_image("memory." + extension, image, why, &memory, check);
}

bool holds_stereo_views(const std::string& path) {
  const QuietStandardError quiet;
  std::string why;
  const auto in = open_input(path, why);
  ChannelSource left;
  ChannelSource right;
  return in && find_views(*in, left, right);
}

bool read_stereo_views(const std::string& path, ColourImage& left, ColourImage& right, std::string& why,
                       const SizeCheck& check) {
  const QuietStandardError quiet;
  const auto in = open_input(path, why);
  if (!in) return false;
  ChannelSource left_source;
  ChannelSource right_source;
  if (!find_views(*in, left_source, right_source))
    return fail(why, "the file holds no views named left and right");
  const std::uint64_t file_bytes = OIIO::Filesystem::file_size(path);
  return read_source(*in, left_source, file_bytes, left, why, check) &&
         read_source(*in, right_source, file_bytes, right, why, check);
}

}  // namespace quorva
