// The host form of the turn to portrait: a chunk is a band of portrait rows, filled by walking the
// landscape rows in memory order, each giving the band's few pixels of one portrait column. The element
// form reads one pixel from every landscape row for each portrait row, a cache line for 12 bytes.
#include <cstddef>

#include "host_forms/form_registration.h"
#include "kernels/turn_kernel.h"

namespace quorva::host_forms {
namespace {

using kernels::TurnToPortraitArgs;

// Portrait rows a chunk fills: the band's pixels of one landscape row are 3 KB read in order, long enough
// for the processor's prefetching (16 rows, 192 bytes, took twice as long at 3840 × 2160).
constexpr int kBandRows = 256;

struct TurnToPortraitForm {
  explicit TurnToPortraitForm(const TurnToPortraitArgs& args) : a(args) {}
  int piece() const { return a.clos * kBandRows; }
  long long elements() const {
    return a.clos > 0 && a.rows > 0 ? static_cast<long long>(a.clos) * a.rows : -1;
  }
  std::size_t scratch_bytes() const { return 0; }
  // A chunk starts at a whole row (the piece is whole rows); a launch over part of the image may end it
  // within one, whose pixels are then taken one by one.
  void operator()(int first, int end, device::Scratch&) const {
    const std::size_t clos = a.clos;
    const std::size_t rows = a.rows;
    const std::size_t top = first / a.clos;
    const std::size_t bottom = end / a.clos;
    for (std::size_t x = 0; x < clos; ++x) {
      const float* from = a.landscape + 3 * (x * rows + top);
      for (std::size_t y = top; y < bottom; ++y, from += 3) copy_pixel(from, a.portrait + 3 * (y * clos + x));
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(end) - bottom * clos; ++x)
      copy_pixel(a.landscape + 3 * (x * rows + bottom), a.portrait + 3 * (bottom * clos + x));
  }
  static void copy_pixel(const float* from, float* to) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
  }
  const TurnToPortraitArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(TurnToPortrait, TurnToPortraitForm);

}  // namespace quorva::host_forms
