#include "oiio/pixel_data_claim.h"

#include <OpenImageIO/strutil.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorva {
namespace {

// A deflate match copies at most 258 bytes and costs at least two 1-bit codes.
constexpr std::uint64_t kDeflateMostShrink = 258 * 8 / 2;
// TIFF photometric interpretations whose files store fewer samples than the colour channels they are read
// as: palette indices, and YCbCr whose colour may be subsampled.
constexpr int kTiffPalette = 3;
constexpr int kTiffYCbCr = 6;
// DPX elements that store one sample for each channel they are read as (not the subsampled YCbCr ones).
constexpr std::array<const char*, 4> kDpxSamplePerChannel = {"RGB", "RGBA", "ABGR", "Luma"};

bool is_one_of(const std::string& value, const std::array<const char*, 4>& names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return value == name; });
}

// The bits of a stored sample, as the reader says (the PNM reader gives the count as a float); `full`
// without it.
int bits_per_sample(const OIIO::ImageSpec& spec, int full) {
  const OIIO::ParamValue* bits = spec.find_attribute("oiio:BitsPerSample");
  return bits ? std::clamp(static_cast<int>(std::lround(bits->get_float(static_cast<float>(full)))), 1, full)
              : full;
}

// Whether a PNM file writes its samples as decimal text (P1, P2, P3) rather than as bytes.
bool pnm_text(const OIIO::ImageSpec& spec, const std::string& format_name) {
  return format_name == "pnm" && spec.get_int_attribute("pnm:binary", 1) == 0;
}

// Whether the pixel data holds every sample as it is: TIFF and OpenEXR say "none" when they are not
// compressed; DPX names its compression only when there is one (run-length encoding); binary PNM files and
// PFM files are never compressed.
bool stored_as_they_are(const OIIO::ImageSpec& spec, const std::string& format_name) {
  if (format_name == "pnm") return !pnm_text(spec, format_name);
  const std::string compression = spec.get_string_attribute("compression");
  const bool none = OIIO::Strutil::iequals(compression, "none");
  if (format_name == "tiff" || format_name == "openexr") return none && !spec.deep;
  if (format_name == "dpx") {
    return (none || compression.empty()) &&
           is_one_of(spec.get_string_attribute("dpx:ImageDescriptor"), kDpxSamplePerChannel);
  }
  return false;
}

// The bits one pixel takes in the file, at the least.
std::uint64_t stored_bits_per_pixel(const OIIO::ImageSpec& spec, const std::string& format_name) {
  if (!spec.channelformats.empty()) return 8 * std::uint64_t{spec.pixel_bytes(true)};
  const int photometric = spec.get_int_attribute("tiff:PhotometricInterpretation", -1);
  if (format_name == "tiff" && (photometric == kTiffPalette || photometric == kTiffYCbCr)) return 1;
  const int full = 8 * static_cast<int>(spec.format.size());
  const int bits = bits_per_sample(spec, full);
  return static_cast<std::uint64_t>(spec.nchannels) * static_cast<std::uint64_t>(bits);
}

// Rows start on whole bytes.
std::uint64_t row_bytes(std::uint64_t width, std::uint64_t bits_per_pixel) {
  return (width * bits_per_pixel + 7) / 8;
}

}  // namespace

std::uint64_t least_file_bytes(const OIIO::ImageSpec& spec, const std::string& format_name) {
  const auto width = static_cast<std::uint64_t>(std::max(spec.width, 0));
  const auto height = static_cast<std::uint64_t>(std::max(spec.height, 0));
  if (stored_as_they_are(spec, format_name))
    return height * row_bytes(width, stored_bits_per_pixel(spec, format_name));
  if (pnm_text(spec, format_name)) {
    // A digit a sample, and a space between samples except in a bitmap, whose digits may touch.
    const std::uint64_t samples = width * height * static_cast<std::uint64_t>(std::max(spec.nchannels, 1));
    return bits_per_sample(spec, 8) == 1 ? samples : 2 * samples - 1;
  }
  if (format_name == "png") {
    // Each row: a filter byte and its pixels.
    const std::uint64_t smallest_rows = height * (1 + row_bytes(width, 1));
    return (smallest_rows + kDeflateMostShrink - 1) / kDeflateMostShrink;
  }
  return 0;
}

std::string short_file_reason(const OIIO::ImageSpec& spec, const std::string& format_name,
                              std::uint64_t file_bytes) {
  const std::uint64_t least = least_file_bytes(spec, format_name);
  if (least <= file_bytes) return "";
  const std::string claim =
      "the header claims " + std::to_string(spec.width) + " x " + std::to_string(spec.height) + " pixels";
  std::string need =
      ", which take at least " + std::to_string(least) + " bytes at the highest compression PNG allows";
  if (stored_as_they_are(spec, format_name)) {
    const std::uint64_t bits = stored_bits_per_pixel(spec, format_name);
    need = " of " + std::to_string(bits) + (bits == 1 ? " bit" : " bits") + ", uncompressed (" +
           std::to_string(least) + " bytes)";
  } else if (pnm_text(spec, format_name)) {
    need = ", written as text in at least " + std::to_string(least) + " bytes";
  }
  return "at least " + std::to_string(least - file_bytes) + " bytes of pixel data are missing: " + claim +
         need + ", and the file has " + std::to_string(file_bytes) + " bytes";
}

}  // namespace quorva
