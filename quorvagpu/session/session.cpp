/*
 * Runs the comparison checks on a device through a Session that owns the backend and a comparison
 * workspace. Every launch passes through a StopOnRequest wrapper. A failed device selection is
 * kept in status, and prepare returns it. prepare validates the window and rebuilds the workspace
 * only when the size, window or levels change. assess runs run_checks and reports a failure that
 * happened under a raised stop flag as a stop. run_checks runs the colour check first, then the
 * contour check only when gathering or when the colour check flagged nothing. The colour sums
 * buffer is allocated on first need and freed by release.
 */
#include <algorithm>
#include <new>
#include <utility>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/device_selection.h"
#include "checks/lumcolor_check.h"
#include "checks/window_reasons.h"
#include "device/runtime.h"
#include "device/stop_on_request.h"
#include "quorvagpu/colour_image.h"
#include "quorvagpu/findings.h"

namespace quorva {

struct Session::State {
  // backend is bound to stoppable, so stoppable must stay declared before backend; otherwise
  // backend would refer to a member not yet constructed.
  explicit State(device::Backend& on) : stoppable(on), backend(stoppable) {}

  device::StopOnRequest stoppable;  // every launch of the session goes through it
  device::Backend& backend;
  device::DeviceProperties device;
  Status status;
  CompareWorkspace ws;
  // Whether ws holds a workspace; prepare compares sizes only when it is true.
  bool built = false;
  float* dev_sums = nullptr;  // the colour check's window sums, made when first gathered
  OffsetHook offset_hook;

  // Called before each rebuild, after a failed build and by the destructor. Resetting dev_sums and
  // built makes the next use allocate afresh.
  void release() {
    release_workspace(backend, ws);
    backend.free(dev_sums);
    dev_sums = nullptr;
    built = false;
  }
};

namespace {

Status check_window(int clos, int rows, const WindowGeometry& w) {
  if (clos <= 0 || rows <= 0) return failed("images of " + size_text(clos, rows) + " pixels have no window");
  if (w.windowsize < 1 || w.windowsize > clos || w.windowsize > rows)
    return failed("a window of " + std::to_string(w.windowsize) + " pixels does not fit images of " +
                  size_text(clos, rows) + " pixels");
  // endlevel is one past the last level, as geometry_of's loop shows, so the message names
  // endlevel − 1.
  if (w.startlevel < 0 || w.endlevel > kMaxLevels || w.startlevel > w.endlevel)
    return failed("levels " + std::to_string(w.startlevel) + " to " + std::to_string(w.endlevel - 1) +
                  " are not levels of the pyramid");
  return {};
}

Geometry geometry_of(const CompareWorkspace& ws) {
  Geometry g;
  g.clos = ws.clos;
  g.rows = ws.rows;
  g.windowsize = ws.windowsize;
  g.startlevel = ws.startlevel;
  g.endlevel = ws.endlevel;
  for (int k = 0; k < ws.endlevel; ++k) g.level_windowsize.push_back(ws.level_table[k].level_windowsize);
  g.x_threads = ws.x_threads;
  g.y_threads = ws.y_threads;
  return g;
}

// The colour check's means and flags of every position whose window lies inside the image.
Status gather_lumcolor(device::Backend& backend, const CompareWorkspace& ws, const float* dev_sums,
                       LumColorFindings& lumcolor) {
  // Sized clos × rows and indexed with a row stride of clos, although only the first
  // positions_across entries of each row are read.
  std::vector<float> sums(static_cast<std::size_t>(ws.clos) * ws.rows);
  if (!backend.memcpy_to_host(sums.data(), dev_sums, sums.size() * sizeof(float)))
    return failed("copying the colour check's window sums from the device failed");
  // The mean is the window sum divided by windowsize², so a window of 63 divides by 3969.
  const float cells = static_cast<float>(ws.windowsize * ws.windowsize);
  lumcolor.mean_difference.clear();
  lumcolor.flagged.clear();
  for (int y = 0; y < lumcolor.positions_down; ++y) {
    for (int x = 0; x < lumcolor.positions_across; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * ws.clos + x;
      lumcolor.mean_difference.push_back(sums[i] / cells);
      // Flagged when the value in ws.host_result at the same index exceeds 100.
      lumcolor.flagged.push_back(ws.host_result[i] > 100.0 ? 1 : 0);
    }
  }
  return {};
}

}  // namespace

Session::Session(MessageSink messages) : Session(device::runtime(), messages) {}

Session::Session(device::Backend& backend, MessageSink messages) : state_(std::make_unique<State>(backend)) {
  state_->ws.messages = messages;
  // The constructor does not throw on a missing device: the failure is kept in status and returned
  // by every later prepare.
  if (!select_device(state_->backend, state_->device, messages)) state_->status = failed(kNoUsableDevice);
}

Session::~Session() { state_->release(); }

const Status& Session::status() const { return state_->status; }

void Session::set_offset_hook(OffsetHook hook) { state_->offset_hook = std::move(hook); }

void Session::set_stop_flag(const std::atomic<bool>* stop) { state_->stoppable.set_flag(stop); }

const std::atomic<bool>* Session::stop_flag() const { return state_->stoppable.flag(); }

Status Session::prepare(int clos, int rows, const WindowGeometry& window, Geometry& geometry) try {
  if (!state_->status.ok) return state_->status;
  Status fits = check_window(clos, rows, window);
  if (!fits.ok) return fits;
  CompareWorkspace& ws = state_->ws;
  // A workspace is reused only when all five of clos, rows, windowsize, startlevel and endlevel
  // match the last build.
  const bool same = state_->built && ws.clos == clos && ws.rows == rows &&
                    ws.windowsize == window.windowsize && ws.startlevel == window.startlevel &&
                    ws.endlevel == window.endlevel;
  if (!same) {
    // The old buffers are freed before the new ones are allocated. The second release clears
    // whatever a failed create_workspace left.
    state_->release();
    if (!create_workspace(state_->backend, ws, clos, rows, window.windowsize, window.endlevel,
                          window.startlevel)) {
      state_->release();
      return failed("cannot build a comparison workspace for " + size_text(clos, rows) +
                    " pixels with a window of " + std::to_string(window.windowsize) +
                    ": too large, or the device is out of memory");
    }
    state_->built = true;
  }
  geometry = geometry_of(ws);
  return {};
} catch (const std::bad_alloc&) {
  // Releasing leaves built false, so the next prepare rebuilds instead of trusting a half-made
  // workspace.
  state_->release();
  return failed("out of memory for a comparison workspace of " + size_text(clos, rows) + " pixels");
}

Status Session::assess(const ImagePair& pair, const WindowGeometry& window, const CheckOptions& options,
                       Findings& findings) {
  // A stop raised before the call returns at once, without touching the device.
  if (state_->stoppable.stopped()) return stopped_on_request();
  const Status status = run_checks(pair, window, options, findings);
  // A launch the flag refused looks like a device's failure to the checks.
  return !status.ok && state_->stoppable.stopped() ? stopped_on_request() : status;
}

Status Session::run_checks(const ImagePair& pair, const WindowGeometry& window, const CheckOptions& options,
                           Findings& findings) try {
  if (pair.first == nullptr || pair.second == nullptr) return failed("an image of the pair is missing");
  if (options.Sampe_rate < 1) return failed("Sampe_rate must be at least 1");
  Status status = prepare(pair.clos, pair.rows, window, findings.geometry);
  if (!status.ok) return status;
  // The report marks the geometry transposed when the caller already turned the images or asks the
  // checks to turn them.
  findings.geometry.transposed = pair.transposed || pair.turn;
  device::Backend& backend = state_->backend;
  CompareWorkspace& ws = state_->ws;
  const int T = state_->device.maxThreadsPerBlock;
  ws.transform_mode = options.transform;

  findings.Sampe_rate = used_sampling_rate(options.Sampe_rate, ws.windowsize);
  findings.Highest_Lum = options.Highest_Lum;
  findings.transform = options.transform;
  findings.threshold_high = options.threshold_high;
  findings.threshold_low = options.threshold_low;

  LumColorFindings& lumcolor = findings.lumcolor;
  lumcolor = LumColorFindings{};
  lumcolor.threshold = options.lumcolor_threshold;
  // For example, clos 1080 and a window of 63 give 1018 positions across.
  lumcolor.positions_across = ws.clos - ws.windowsize + 1;
  lumcolor.positions_down = ws.rows - ws.windowsize + 1;
  const bool keep_means = options.gather || options.explain;
  // Allocated once, at the workspace size current then. Because release nulls it, a rebuilt
  // workspace gets a buffer of its own size.
  if (keep_means && state_->dev_sums == nullptr) {
    void* memory = nullptr;
    if (!backend.malloc(&memory, static_cast<std::size_t>(ws.clos) * ws.rows * sizeof(float)))
      return failed("the device is out of memory for the colour check's window sums");
    state_->dev_sums = static_cast<float*>(memory);
  }
  lumcolor.count = lumcolor_check(backend, ws, pair.first, pair.second, options.lumcolor_threshold, T,
                                  keep_means ? state_->dev_sums : nullptr, pair.turn);
  // A negative count is the colour check's sign of a failed copy, not a count.
  if (lumcolor.count < 0) return failed("a copy between the host and the device failed in the colour check");
  if (keep_means) {
    status = gather_lumcolor(backend, ws, state_->dev_sums, lumcolor);
    if (!status.ok) return status;
  }

  ContourFindings& contour = findings.contour;
  contour = ContourFindings{};
  // The contour check runs when gathering, or when the colour check flagged no window.
  contour.run = options.gather || lumcolor.count == 0;
  if (!contour.run) return {};
  bool reasons_copied = true;
  // Records each visited offset with a copy of the first ws.windows() results. contour.count keeps
  // the first nonzero count seen. The hook receives Sampe_rate² as the number of offsets.
  const auto keep_offset = [&](const SamplingOffset& offset, int count) {
    const int index = static_cast<int>(contour.offsets.size());
    contour.offsets.push_back(
        {offset.ox, offset.oy, offset.oy * ws.windowsize + offset.ox, count,
         std::vector<float>(ws.host_result.begin(), ws.host_result.begin() + ws.windows())});
    if (contour.count == 0) contour.count = count;
    if (state_->offset_hook)
      state_->offset_hook(contour.offsets.back(), index, findings.Sampe_rate * findings.Sampe_rate);
    const bool decided = count >= 1;
    if (options.gather || (options.explain && decided)) {
      reasons_copied = gather_flagged_windows(backend, ws, index, offset, options.threshold_high,
                                              options.threshold_low, contour.windows);
    }
    // The value handed back to visit_contour_offsets is false once a reasons copy failed, or when,
    // without gathering, this offset decided the outcome.
    return reasons_copied && (options.gather || !decided);
  };
  // A failed reasons copy is caught through reasons_copied as well as through the visit's own
  // result.
  if (!visit_contour_offsets(backend, ws, options.Highest_Lum, options.threshold_high, options.threshold_low,
                             findings.Sampe_rate, T, keep_offset) ||
      !reasons_copied)
    return failed("a copy from the device failed in the contour check");
  return {};
} catch (const std::bad_alloc&) {
  return failed("out of memory");
}

}  // namespace quorva
