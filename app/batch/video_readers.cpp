/*
 * Loads the video module's function table by library and entry-point name through module_table.
 */
#include "batch/video_readers.h"

#include "oiio/optional_module.h"

namespace quorva {

const VideoReaders* video_readers(std::string& why) {
  return module_table<VideoReaders>("libquorva_video.so", "quorva_video_readers", "the video module", why);
}

}  // namespace quorva
