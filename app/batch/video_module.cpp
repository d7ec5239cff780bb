// The video module: frames of movie files decoded by FFmpeg's own libraries, so that every container and
// codec they read is read (QuickTime, MP4, Matroska, MXF, AVI, …). Frames are converted to RGB by libswscale
// into frames that FFmpeg allocates itself: its vector converters write whole vectors past the end of a row,
// which the padding of FFmpeg's own buffers absorbs and an exactly sized buffer does not.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "batch/video_readers.h"
#include "images/bmp_image.h"

namespace quorva {
namespace {

std::string av_reason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A container opened and its video stream's decoder ready, at the first frame.
class Decoder {
 public:
  Decoder() = default;
  ~Decoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool open(const std::string& path, std::string& why) {
    int code = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (code < 0) return fail(av_reason(code), why);
    // FFmpeg reads single images too (its image2 and *_pipe demuxers); a batch takes those as a sequence.
    const std::string demuxer = format_->iformat->name;
    if (demuxer == "image2" || ends_with(demuxer, "_pipe")) {
      return fail("not a video (a numbered sequence needs a frame field such as %04d)", why);
    }
    code = avformat_find_stream_info(format_, nullptr);
    if (code < 0) return fail(av_reason(code), why);
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ == AVERROR_DECODER_NOT_FOUND) return fail("no decoder for its video stream", why);
    if (stream_ < 0) return fail("the file has no video stream", why);
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    why = oversize_reason(parameters->width, parameters->height);
    if (!why.empty()) return false;
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return fail("out of memory", why);
    code = avcodec_parameters_to_context(codec_, parameters);
    if (code >= 0) code = avcodec_open2(codec_, decoder, nullptr);
    if (code < 0) return fail(av_reason(code), why);
    return true;
  }

  // The frame count the container states, or -1 when it states none.
  long stated_frames() const {
    const std::int64_t frames = format_->streams[stream_]->nb_frames;
    return frames > 0 ? static_cast<long>(frames) : -1;
  }

  // Counts the stream's packets, one a frame, reading the file to its end without decoding.
  long count_packets() {
    long frames = 0;
    while (av_read_frame(format_, packet_) >= 0) {
      frames += packet_->stream_index == stream_;
      av_packet_unref(packet_);
    }
    return frames;
  }

  // Decodes the next frame into frame(); false with `why` at the end of the stream or on an error.
  bool decode_next(std::string& why) {
    for (;;) {
      int code = avcodec_receive_frame(codec_, frame_);
      if (code == 0) return ++decoded_, true;
      if (code == AVERROR_EOF) return fail("the video ends after frame " + std::to_string(decoded_ - 1), why);
      if (code != AVERROR(EAGAIN)) return fail(av_reason(code), why);
      code = av_read_frame(format_, packet_);
      if (code == AVERROR_EOF) {
        avcodec_send_packet(codec_, nullptr);  // drains the frames the decoder still holds
        continue;
      }
      if (code < 0) return fail(av_reason(code), why);
      if (packet_->stream_index == stream_) code = avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
      if (code < 0) return fail(av_reason(code), why);
    }
  }

  const AVFrame& frame() const { return *frame_; }
  long decoded() const { return decoded_; }  // frames decoded so far; the last is frame decoded() - 1

 private:
  static bool fail(const std::string& reason, std::string& why) {
    why = reason;
    return false;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  long decoded_ = 0;
};

// Decoded frames as the checks' float RGB: 8-bit sources through RGB24, deeper ones through 16-bit RGB48,
// in the colour space and range the frame states.
class RgbConverter {
 public:
  RgbConverter() = default;
  ~RgbConverter() {
    sws_freeContext(scaler_);
    av_frame_free(&rgb_);
  }
  RgbConverter(const RgbConverter&) = delete;
  RgbConverter& operator=(const RgbConverter&) = delete;

  bool convert(const AVFrame& frame, ColourImage& image, std::string& why) {
    why = oversize_reason(frame.width, frame.height);
    if (!why.empty()) return false;
    const auto source = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(source);
    if (described == nullptr) return fail("the frame's pixel format is unknown", why);
    const bool deep = described->comp[0].depth > 8;
    const AVPixelFormat target = deep ? AV_PIX_FMT_RGB48 : AV_PIX_FMT_RGB24;
    scaler_ =
        sws_getCachedContext(scaler_, frame.width, frame.height, source, frame.width, frame.height, target,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return fail("the frame's pixel format cannot be converted to RGB", why);
    if ((described->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
      const int full_range = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
      sws_setColorspaceDetails(scaler_, sws_getCoefficients(frame.colorspace), full_range,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    if (rgb_ == nullptr && (rgb_ = av_frame_alloc()) == nullptr) return fail("out of memory", why);
    av_frame_unref(rgb_);
    rgb_->format = target;
    rgb_->width = frame.width;
    rgb_->height = frame.height;
    if (av_frame_get_buffer(rgb_, 0) < 0) return fail("not enough memory for the frame", why);
    if (sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, rgb_->data, rgb_->linesize) < 0) {
      return fail("the frame could not be converted to RGB", why);
    }
    ColourImage loaded;
    if (!loaded.Allocate(frame.width, frame.height)) return fail("not enough memory for the frame", why);
    const std::size_t row_samples = std::size_t{3} * static_cast<std::size_t>(frame.width);
    for (int y = 0; y < frame.height; ++y) {
      const std::uint8_t* row = rgb_->data[0] + static_cast<std::ptrdiff_t>(y) * rgb_->linesize[0];
      float* out = loaded.at(0, y);
      if (deep) {
        for (std::size_t i = 0; i < row_samples; ++i) {
          std::uint16_t sample = 0;
          std::memcpy(&sample, row + 2 * i, sizeof sample);
          out[i] = sixteen_bit_to_colour(sample);
        }
      } else {
        for (std::size_t i = 0; i < row_samples; ++i) out[i] = static_cast<float>(row[i]);
      }
    }
    image = std::move(loaded);
    return true;
  }

 private:
  static bool fail(const char* reason, std::string& why) {
    why = reason;
    return false;
  }

  SwsContext* scaler_ = nullptr;
  AVFrame* rgb_ = nullptr;
};

struct Video {
  std::string path;
  std::unique_ptr<Decoder> decoder;
  RgbConverter converter;
};

std::unique_ptr<Decoder> open_decoder(const std::string& path, std::string& why) {
  auto decoder = std::make_unique<Decoder>();
  if (!decoder->open(path, why)) return nullptr;
  return decoder;
}

void* open_video(const std::string& path, long& frames, std::string& why) {
  av_log_set_level(
      AV_LOG_QUIET);  // the reasons come back in `why`; FFmpeg's own lines would break the output
  auto decoder = open_decoder(path, why);
  if (!decoder) return nullptr;
  frames = decoder->stated_frames();
  if (frames < 0) {
    // Matroska and others state no count: count the packets, then start again at the first frame.
    frames = decoder->count_packets();
    decoder = open_decoder(path, why);
    if (!decoder) return nullptr;
  }
  return new Video{path, std::move(decoder), {}};
}

// Frames are decoded in order; an earlier frame than the last one decoded starts the stream again.
bool read_video_frame(void* opened, long frame, ColourImage& image, std::string& why) {
  Video& video = *static_cast<Video*>(opened);
  if (frame < video.decoder->decoded() - 1) {
    auto again = open_decoder(video.path, why);
    if (!again) return false;
    video.decoder = std::move(again);
  }
  while (video.decoder->decoded() <= frame) {
    if (!video.decoder->decode_next(why)) return false;
  }
  return video.converter.convert(video.decoder->frame(), image, why);
}

void close_video(void* video) { delete static_cast<Video*>(video); }

}  // namespace
}  // namespace quorva

extern "C" __attribute__((visibility("default"))) const quorva::VideoReaders* quorva_video_readers() {
  static const quorva::VideoReaders readers{quorva::stamp_of<quorva::VideoReaders>(), quorva::open_video,
                                            quorva::read_video_frame, quorva::close_video};
  return &readers;
}
