// Fuzzes the reader of the multi-picture index with arbitrary bytes. Whatever they are, it either says why
// it cannot read them and lists no image, or lists images that all lie inside the data, the first one
// starting the file. An index it can read reads the same when more bytes follow the data: nothing it
// returned may depend on where the data ends beyond the images it found.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "inputs/mpo_index.h"

namespace {

bool same_images(const quorva::MpoIndex& a, const quorva::MpoIndex& b) {
  if (a.images.size() != b.images.size()) return false;
  for (std::size_t i = 0; i < a.images.size(); ++i) {
    if (a.images[i].offset != b.images[i].offset || a.images[i].size != b.images[i].size) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quorva::MpoIndex index = quorva::read_mpo_index(data, size);
  if (index.error.empty() == index.images.empty()) std::abort();
  for (const quorva::MpoImage& image : index.images) {
    if (image.size == 0 || image.offset > size || size - image.offset < image.size) std::abort();
  }
  if (!index.images.empty() && index.images.front().offset != 0) std::abort();
  if (index.images.empty()) return 0;

  std::vector<std::uint8_t> longer(data, data + size);
  longer.insert(longer.end(), 64, 0xFF);
  const quorva::MpoIndex again = quorva::read_mpo_index(longer.data(), longer.size());
  if (!again.error.empty() || !same_images(index, again)) std::abort();
  return 0;
}
