// Findings, not only counts: a session runs both checks on a pair of images and returns what they found,
// window by window, with the reasons of every flagged window. It chooses its device once and keeps its
// workspace between pairs of the same geometry. The checks are the ones behind the five exports, float for
// float; a session only keeps what they compute and prints nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvagpu/messages.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/status.h"
#include "quorvagpu/transform_mode.h"

namespace quorva {
namespace device {
class Backend;
}
struct Judgement;
struct JudgementConditions;
class JudgementSteps;
struct QcLimits;
enum class Keeping;
struct ColourImage;

// The analysis window and the pyramid levels analysed, from the viewing conditions.
struct WindowGeometry {
  int windowsize = 0;
  int startlevel = 0;
  int endlevel = 0;  // one past the coarsest level
};

// The sampling rate a run uses: at most one offset for each pixel of the analysis window.
inline int used_sampling_rate(int Sampe_rate, int windowsize) {
  return Sampe_rate < windowsize ? Sampe_rate : windowsize;
}

struct CheckOptions {
  float Highest_Lum = 160.0f;  // cd/m²
  int Sampe_rate = 2;  // the grid is tried at Sampe_rate² offsets; limited as used_sampling_rate says
  float lumcolor_threshold = kLumColorThreshold;
  float threshold_high = kThresholdHigh;
  float threshold_low = kThresholdLow;
  TransformMode transform = TransformMode::exact;  // fast: the screening mode (transform_mode.h)
  // In full, both checks run to the end: the contour check also when the colour check flagged something,
  // over every offset; the colour means and the reasons of flagged windows are kept. Otherwise the checks
  // stop as the program's do, and only counts and merged planes are kept.
  bool gather = false;
  // Explained (without gather): the checks stop as the program's do, but keep what says why the verdict is
  // what it is: the colour check's means and flags, and the reasons of the windows that the contour check
  // counted at the offset where it stopped.
  bool explain = false;
};

// Two float colour images as the checks take them: clos × rows pixels (portrait: clos ≤ rows), three floats
// per pixel, red, green, blue on 0–255, row-major, row 0 at the top. With `turn`, they are the landscape
// images as the user gave them, rows across and clos down, and the checks reflect them about the diagonal as
// they take them; either way the findings are of the portrait images and say whether they were turned.
struct ImagePair {
  const float* first = nullptr;
  const float* second = nullptr;
  int clos = 0;
  int rows = 0;
  bool transposed = false;  // the caller reflected a landscape pair about its diagonal; kept in the findings
  bool turn = false;        // the checks are to reflect them
};

struct Geometry {
  int clos = 0;
  int rows = 0;
  int windowsize = 0;
  int startlevel = 0;
  int endlevel = 0;
  std::vector<int> level_windowsize;  // of every level 0 … endlevel − 1
  int x_threads = 0;                  // windows across
  int y_threads = 0;                  // windows down
  bool transposed = false;
};

// The colour check. A window position (x, y) is the window whose top-left pixel is (x, y) in the portrait
// images; every position whose window lies inside the image is evaluated.
struct LumColorFindings {
  float threshold = 0.0f;
  int count = 0;  // flagged positions, leaving out the last row and column, as the verdict counts them
  int positions_across = 0;  // clos − windowsize + 1
  int positions_down = 0;    // rows − windowsize + 1
  // Gathered or explained only: per position, row by row, the window's sum of colour differences divided by
  // windowsize², and whether the check flagged it.
  std::vector<float> mean_difference;
  std::vector<std::uint8_t> flagged;
};

// Why one level flagged a window: its pairs of 8-connected band pixels that are matched contours and those
// that are contours of one eye only and visible.
struct LevelReason {
  int level = 0;
  int level_windowsize = 0;
  int matched_pairs = 0;
  int unmatched_visible_pairs = 0;     // more than matched_pairs: that is why the level flagged it
  float adaptation_luminance[2] = {};  // log10 cd/m², first and second eye
  float contrast_threshold = 0.0f;     // log10 %, from the brighter eye's adaptation luminance
};

struct FlaggedWindow {
  int offset = 0;  // index into ContourFindings::offsets
  int column = 0;  // in the window grid
  int row = 0;
  int left = 0;  // the window's top-left pixel in the portrait images; it spans windowsize × windowsize
  int top = 0;
  std::vector<LevelReason> levels;  // coarsest first
};

struct OffsetFindings {
  int ox = 0;
  int oy = 0;
  int rgb_start = 0;          // oy · windowsize + ox
  int count = 0;              // flagged windows, as the verdict counts them
  std::vector<float> merged;  // x_threads · y_threads, row by row: 255 where a level flagged the window
};

struct ContourFindings {
  bool run = false;
  int count = 0;  // the count of the first offset that flags any window, 0 when none does
  std::vector<OffsetFindings> offsets;  // every offset visited, in order
  // The counted flagged windows: gathered, of every offset; explained, of the offset that decided.
  std::vector<FlaggedWindow> windows;
};

struct Findings {
  Geometry geometry;
  int Sampe_rate = 0;  // as used, after limiting
  float Highest_Lum = 0.0f;
  TransformMode transform = TransformMode::exact;  // as used by the contour check
  float threshold_high = 0.0f;
  float threshold_low = 0.0f;
  LumColorFindings lumcolor;
  ContourFindings contour;

  // The verdict, by the program's rule: colour check first, then the contour check.
  bool can_form() const { return lumcolor.count == 0 && contour.count == 0; }
};

class QUORVAGPU_API Session {
 public:
  // Chooses the first device of capability 1.3 or higher; status() says whether there is one. The session
  // says nothing, unless `messages` is given: then the lines the exports print on standard output (the
  // device chosen, the window grid, a failed copy) and its failures' explanations go there.
  explicit Session(MessageSink messages = {});
  // The same on a backend other than the library's own runtime (tests hand in one that fails on demand).
  explicit Session(device::Backend& backend, MessageSink messages = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Status& status() const;

  // Builds the workspace for clos × rows images and this window, unless the session has it already, and
  // returns the geometry of the window grid.
  Status prepare(int clos, int rows, const WindowGeometry& window, Geometry& geometry);

  // Runs both checks on the pair. `findings` is complete when the status is ok.
  Status assess(const ImagePair& pair, const WindowGeometry& window, const CheckOptions& options,
                Findings& findings);

  // Judges the eyes `first` and `second` (of the same size, as the user gave them) under `conditions`
  // (judgement.h), telling `steps` as it goes. Values outside 0–255 and not-a-number are first brought to the
  // range (keep_in_colour_range); in the compensated mode the second eye is replaced by its compensated form.
  // The eyes stay as the user gave them: a landscape pair is turned to portrait as the checks take it.
  // `limits` are the QC pass's; the checks keep what
  // `keeping` says. The memory asked is what the judgement adds to the eyes (judgement_memory_bytes); what
  // a caller adds beside it (decoding files, drawing a map) is the caller's to ask before. `judgement` is
  // complete when the status is ok.
  Status judge(ColourImage& first, ColourImage& second, const JudgementConditions& conditions,
               const QcLimits& limits, Keeping keeping, Judgement& judgement,
               JudgementSteps* steps = nullptr);

  // Told after each sampling offset of the contour check, with what the offset found, its index and the
  // number of offsets the check may visit (Sampe_rate² as used), so that a long judgement can show how far
  // it has come. An empty hook tells nothing.
  using OffsetHook = std::function<void(const OffsetFindings& offset, int index, int offsets)>;
  void set_offset_hook(OffsetHook hook);

  // Read before every kernel launch: once `*stop` is true, a judgement in progress ends at its next launch
  // with a Status whose `stopped` is true, and none starts. The flag may be set from a signal handler or
  // another thread; null (the default) never stops.
  void set_stop_flag(const std::atomic<bool>* stop);

 private:
  const std::atomic<bool>* stop_flag() const;
  Status run_checks(const ImagePair& pair, const WindowGeometry& window, const CheckOptions& options,
                    Findings& findings);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorva
