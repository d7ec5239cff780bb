// The video module: frames of movie files through OpenImageIO, which decodes them with FFmpeg.
#include <OpenImageIO/imageio.h>

#include <memory>
#include <utility>
#include <vector>

#include "batch/video_readers.h"
#include "bmp_image.h"

namespace quorva {
namespace {

struct Video {
  std::unique_ptr<OIIO::ImageInput> input;
};

// OpenImageIO's messages can run over several lines; the first says what went wrong.
std::string first_line(const std::string& message) {
  const std::string line = message.substr(0, message.find('\n'));
  return line.empty() ? "the frame could not be decoded" : line;
}

void* open_video(const std::string& path, long& frames, std::string& why) {
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    why = first_line(OIIO::geterror());
    return nullptr;
  }
  if (input->spec().get_int_attribute("oiio:Movie") == 0) {
    why = "not a video (a numbered sequence needs a frame field such as %04d)";
    return nullptr;
  }
  frames = input->spec().get_int_attribute("oiio:subimages");
  return new Video{std::move(input)};
}

template <typename T, typename Convert>
bool read_samples(OIIO::ImageInput& input, int frame, OIIO::TypeDesc type, ColourImage& image,
                  Convert convert) {
  std::vector<T> samples(image.rgb.size());
  if (!input.read_image(frame, 0, 0, 3, type, samples.data())) return false;
  for (std::size_t i = 0; i < samples.size(); ++i) image.rgb[i] = convert(samples[i]);
  return true;
}

bool read_video_frame(void* video, long frame, ColourImage& image, std::string& why) {
  OIIO::ImageInput& input = *static_cast<Video*>(video)->input;
  const int subimage = static_cast<int>(frame);
  if (!input.seek_subimage(subimage, 0)) {
    why = first_line(input.geterror());
    return false;
  }
  const OIIO::ImageSpec spec = input.spec();
  why = oversize_reason(spec.width, spec.height);
  if (!why.empty()) return false;
  if (spec.nchannels < 3) {
    why = "the frame has fewer than three colour channels";
    return false;
  }
  ColourImage loaded;
  if (!loaded.Allocate(spec.width, spec.height)) {
    why = "not enough memory for the frame";
    return false;
  }
  const bool read = spec.format.size() > 1
                        ? read_samples<std::uint16_t>(input, subimage, OIIO::TypeDesc::UINT16, loaded,
                                                      sixteen_bit_to_colour)
                        : read_samples<std::uint8_t>(input, subimage, OIIO::TypeDesc::UINT8, loaded,
                                                     [](std::uint8_t v) { return static_cast<float>(v); });
  if (!read) {
    why = first_line(input.geterror());
    return false;
  }
  image = std::move(loaded);
  return true;
}

void close_video(void* video) { delete static_cast<Video*>(video); }

}  // namespace
}  // namespace quorva

extern "C" __attribute__((visibility("default"))) const quorva::VideoReaders* quorva_video_readers() {
  static const quorva::VideoReaders readers{quorva::open_video, quorva::read_video_frame,
                                            quorva::close_video};
  return &readers;
}
