// Writes the report of a synthetic film, judged by no one: 1920 × 1080 frames whose findings are made up
// (shots of a few frames with a colour difference, a contour of one eye, or both, about one frame in
// ten, and the stereo QC's measures drifting over the film with a speck of dust in the faulty frames), so
// that the report of a long film can be opened and timed without judging it. The maps are drawn
// from the findings by the program's own map module, over one generated textured pair.
//   quorva_film_report_sample DIR [frames]   (0 frames: the page of the report in DIR written anew)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/film_report.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWindow = 43;

// The eyes as a user gives them (1920 across, 1080 down; the checks would see them turned to portrait): a
// smooth scene with fine texture.
std::vector<float> scene(int seed) {
  std::vector<float> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      const float texture =
          20.0f * std::sin(0.21f * static_cast<float>(x + seed)) * std::cos(0.17f * static_cast<float>(y));
      p[0] = 90.0f + 0.06f * static_cast<float>(y) + texture;
      p[1] = 80.0f + 0.1f * static_cast<float>(x) + texture;
      p[2] = 110.0f + texture;
    }
  }
  return rgb;
}

quorva::Findings findings(long frame, bool colour, bool contour) {
  quorva::Findings f;
  quorva::Geometry& g = f.geometry;
  g.clos = kHeight;
  g.rows = kWidth;
  g.windowsize = kWindow;
  g.transposed = true;
  quorva::LumColorFindings& l = f.lumcolor;
  l.threshold = 25.0f;
  l.positions_across = kHeight - kWindow + 1;
  l.positions_down = kWidth - kWindow + 1;
  l.mean_difference.assign(static_cast<std::size_t>(l.positions_across) * l.positions_down, 3.0f);
  l.flagged.assign(l.mean_difference.size(), 0);
  // A colour difference over a box that moves from frame to frame, with a near miss around it.
  const int x0 = static_cast<int>(200 + frame * 7 % 500);
  const int y0 = static_cast<int>(300 + frame * 13 % 900);
  for (int y = y0 - 40; y < y0 + 160; ++y) {
    for (int x = x0 - 40; x < x0 + 160; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * l.positions_across + x;
      const bool inside = x >= x0 && x < x0 + 120 && y >= y0 && y < y0 + 120;
      l.mean_difference[i] = colour && inside ? 32.0f + static_cast<float>(frame % 9) : 14.0f;
      l.flagged[i] = colour && inside;
      l.count += colour && inside;
    }
  }
  f.contour.run = true;
  if (contour) {
    for (int k = 0; k < 6; ++k) {
      quorva::FlaggedWindow w;
      w.left = 600 + 21 * (k % 3);
      w.top = 1200 + 21 * (k / 3);
      f.contour.windows.push_back(w);
    }
    f.contour.count = 6;
  }
  return f;
}

// QC measures that drift slowly over the film, past their warning levels now and then.
quorva::StereoQc qc(long frame, bool faulty) {
  const double t = static_cast<double>(frame) / 37.0;
  quorva::StereoQc q;
  q.geometry.measured = true;
  q.geometry.vertical_offset_px = 1.5 * std::sin(t);
  q.geometry.rotation_deg = 0.3 * std::sin(0.7 * t);
  q.geometry.scale = 1 + 0.004 * std::cos(0.5 * t);
  q.colour.measured = true;
  q.colour.brightness_ratio = 1 + 0.03 * std::sin(0.3 * t);
  q.colour.first_mean = {100, 100, 100};
  q.colour.gain = {q.colour.brightness_ratio * (1 + 0.02 * std::cos(t)), q.colour.brightness_ratio,
                   q.colour.brightness_ratio};
  q.parallax.measured = true;
  q.parallax.p2_deg = -0.8 - 0.4 * std::sin(0.2 * t);
  q.parallax.p98_deg = 0.6 + 0.3 * std::cos(0.2 * t);
  if (faulty) {
    quorva::QcFinding dust;
    dust.code = "one_eye_difference";
    dust.severity = quorva::QcSeverity::kFault;
    dust.eye = quorva::QcEye::kSecond;
    dust.value = 120;
    dust.regions = {{900, 500, 12, 12}};
    q.findings.push_back(dust);
  }
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorva_film_report_sample DIR [frames]\n");
    return 2;
  }
  const long frames = argc > 2 ? std::atol(argv[2]) : 1000;
  quorva::FilmRun run;
  run.version = "synthetic";
  run.started = quorva::utc_now();
  run.command = "quorva_film_report_sample " + std::string(argv[1]) + " " + std::to_string(frames);
  run.conditions = "synthetic judgements of 1920 x 1080 frames, with the stereo QC pass";
  run.qc = true;
  quorva::FilmReport report;
  std::string error;
  const auto any_record = [](const quorva::FrameRecord&, std::string&) { return true; };
  if (!report.open(argv[1], frames == 0, false, run, any_record, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<float> first = scene(0);
  const std::vector<float> second = scene(3);
  for (long frame = 1001; frame < 1001 + frames; ++frame) {
    // Shots of 4 to 8 faulty frames, one every 60 frames, and a frame that cannot be read now and then.
    const long place = (frame - 1001) % 60;
    const bool colour = place < 4 + (frame / 60) % 5 && (frame / 60) % 3 != 1;
    const bool contour = place < 5 && (frame / 60) % 3 != 0;
    quorva::FrameInput input;
    input.frame = frame;
    input.run.first = "L/shot." + std::to_string(frame) + ".exr";
    input.run.second = "R/shot." + std::to_string(frame) + ".exr";
    input.run.width = kWidth;
    input.run.height = kHeight;
    input.run.display_resolution = 1920;
    input.run.ratio = 1.5f;
    input.seconds = 1.3;
    const quorva::Findings f = findings(frame, colour, contour);
    const quorva::StereoQc measured = qc(frame, colour || contour);
    input.run.qc = &measured;
    if (frame % 250 == 0) {
      input.error = "cannot read image '" + input.run.second + "': file is cut short";
    } else {
      input.findings = &f;
      input.first = first.data();
      input.second = second.data();
    }
    if (!report.add(input, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (!report.finish(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
