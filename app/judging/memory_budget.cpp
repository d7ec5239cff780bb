/*
 * Counts the peak memory of judging a pair from its size and options, then hands that count to
 * memory_for_pair to be checked against this process.
 */
#include "judging/memory_budget.h"

#include <algorithm>
#include <limits>

#include "images/bmp_image.h"
#include "quorvagpu/judgement.h"

namespace quorva {

std::uint64_t pair_memory_bytes(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                                std::uint64_t reading_bytes) {
  constexpr std::uint64_t kBeyondAnyMachine = std::numeric_limits<std::uint64_t>::max();
  // An empty or negative size counts as 0 bytes.
  if (width <= 0 || height <= 0) return 0;
  if (!oversize_reason(width, height).empty()) return kBeyondAnyMachine;
  // Sums run in double so that products of large sizes cannot wrap; the result saturates at the
  // uint64 maximum.
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  const double eyes = 2 * static_cast<double>(kColourPixelBytes) * pixels;
  const double judging = static_cast<double>(judgement_memory_bytes(width, height, options));
  // The map: two views across, twice as high with the parallax view, in floats and then in bytes.
  const bool compensate = options.parallax.mode == ParallaxMode::kCompensate;
  const double map = !options.map_drawn
                         ? 0
                         : 2 * (compensate ? 2 : 1) * (static_cast<double>(kColourPixelBytes) + 3) * pixels;
  // The eyes are held throughout, while reading, judging and drawing the map come one after
  // another, so only the largest of those three adds to them.
  const double peak = eyes + std::max({static_cast<double>(reading_bytes), judging, map});
  return peak >= static_cast<double>(kBeyondAnyMachine) ? kBeyondAnyMachine
                                                        : static_cast<std::uint64_t>(peak);
}

Status memory_for_files(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                        std::uint64_t reading_bytes) {
  return memory_for_pair(width, height, pair_memory_bytes(width, height, options, reading_bytes));
}

}  // namespace quorva
