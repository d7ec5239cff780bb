/*
 * Converts an 8-bit RGB image into the samples a file holds (as is, widened to 16 bits, or as
 * linear floats) and writes one or more such parts through OpenImageIO. Each part's spec carries
 * that part's own attributes and then the caller's. A single part bound for a ".webp" path with
 * "compression" "lossless" goes to libwebp instead.
 */
#include "support/image_file_writer.h"

#include <webp/encode.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace quorva::test {
namespace {

// Converts each sample on its own and copies it in native byte order; channels keeps its default
// of 3, which matches the three samples per pixel of the image.
template <typename T>
StoredImage stored_as(const RgbImage& image, OIIO::TypeDesc type, T (*convert)(std::uint8_t)) {
  StoredImage stored;
  stored.width = image.width;
  stored.height = image.height;
  stored.type = type;
  stored.bytes.resize(image.rgb.size() * sizeof(T));
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    const T value = convert(image.rgb[i]);
    std::memcpy(&stored.bytes[i * sizeof(T)], &value, sizeof(T));
  }
  return stored;
}

// The inverse of the sRGB encoding.
float srgb_to_linear(std::uint8_t v) {
  const double e = v / 255.0;
  // Example: v = 10 gives e ≈ 0.0392, under the 0.04045 knee, so about 0.00304; v = 255 gives 1.
  return static_cast<float>(e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4));
}

bool wants_lossless_webp(const std::string& path, const std::vector<OIIO::ParamValue>& output_attributes) {
  // The suffix test is case-sensitive, and paths shorter than the five-character suffix are ruled
  // out before compare is reached.
  if (path.size() < 5 || path.compare(path.size() - 5, 5, ".webp") != 0) return false;
  for (const OIIO::ParamValue& a : output_attributes) {
    if (a.name() == "compression" && a.get_string() == "lossless") return true;
  }
  return false;
}

// OpenImageIO 2.4 writes WebP only lossy; libwebp itself writes the lossless kind.
bool write_lossless_webp(const std::string& path, const StoredImage& image, std::string& error) {
  if (image.type != OIIO::TypeDesc::UINT8 || image.channels != 3) {
    error = "lossless WebP is written from 8-bit RGB only";
    return false;
  }
  std::uint8_t* encoded = nullptr;
  // Rows are packed with no padding, so the stride is three bytes per pixel.
  const std::size_t size =
      WebPEncodeLosslessRGB(image.bytes.data(), image.width, image.height, 3 * image.width, &encoded);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(encoded), static_cast<std::streamsize>(size));
  WebPFree(encoded);
  if (size == 0 || !file) error = "cannot write lossless WebP";
  return size != 0 && static_cast<bool>(file);
}

}  // namespace

StoredImage stored_8bit(const RgbImage& image) {
  return stored_as<std::uint8_t>(image, OIIO::TypeDesc::UINT8, [](std::uint8_t v) { return v; });
}

StoredImage stored_16bit(const RgbImage& image) {
  return stored_as<std::uint16_t>(image, OIIO::TypeDesc::UINT16,
                                  [](std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); });
}

StoredImage stored_linear_float(const RgbImage& image, OIIO::TypeDesc type) {
  StoredImage stored = stored_as<float>(image, OIIO::TypeDesc::FLOAT, srgb_to_linear);
  // The samples stay floats; "stored_as" names the file's sample type, which write_image_file
  // turns into the spec's format so that OpenImageIO converts while writing.
  stored.attributes.emplace_back("stored_as", type.c_str());
  return stored;
}

bool write_image_file(const std::string& path, const std::vector<StoredImage>& parts, std::string& error,
                      const std::vector<OIIO::ParamValue>& output_attributes) {
  if (parts.size() == 1 && wants_lossless_webp(path, output_attributes)) {
    return write_lossless_webp(path, parts[0], error);
  }
  auto out = OIIO::ImageOutput::create(path);
  if (!out) {
    error = OIIO::geterror();
    return false;
  }
  std::vector<OIIO::ImageSpec> specs;
  for (const StoredImage& part : parts) {
    OIIO::ImageSpec spec(part.width, part.height, part.channels, part.type);
    if (!part.channel_names.empty()) spec.channelnames = part.channel_names;
    spec.alpha_channel = -1;
    for (const OIIO::ParamValue& a : part.attributes) {
      if (a.name() == "stored_as") {
        spec.set_format(OIIO::TypeDesc(a.get_string()));
      } else {
        spec.attribute(a.name(), a.type(), a.data());
      }
    }
    // Set after the part's own attributes, so a caller's attribute of the same name wins.
    for (const OIIO::ParamValue& a : output_attributes) spec.attribute(a.name(), a.type(), a.data());
    specs.push_back(spec);
  }
  bool ok = out->open(path, static_cast<int>(specs.size()), specs.data());
  for (std::size_t i = 0; ok && i < parts.size(); ++i) {
    // The first part was opened by the call above with every spec; each later part is appended as
    // a further subimage before it is written.
    if (i > 0) ok = out->open(path, specs[i], OIIO::ImageOutput::AppendSubimage);
    ok = ok && out->write_image(parts[i].type, parts[i].bytes.data());
  }
  // close comes first in the expression so the file is closed even after a failed open or write.
  ok = out->close() && ok;
  if (!ok) error = out->geterror();
  return ok;
}

}  // namespace quorva::test
