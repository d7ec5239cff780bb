/*
 * Prints the QC block of the text report. A status line comes first, with the matching confidence.
 * Then come the geometry, parallax and colour measures, each only when measured, and one line for
 * each finding with its code, eye and correction. Only geometry prints a line when it was not
 * measured; parallax and colour are then left out without a word.
 */
#include "report/qc_text.h"

#include <cstdio>

namespace quorva {

void print_qc_block(const StereoQc& qc) {
  // reliable_share is a fraction, printed as a percentage.
  std::printf("QC: %s; %d textured points matched, %.1f%% of the pixels matched reliably\n", qc.status(),
              qc.textured_points, 100 * qc.reliable_share);
  const QcGeometry& g = qc.geometry;
  if (g.measured) {
    std::printf("QC geometry: vertical offset %.2f px, rotation %.3f degrees, scale %.4f, residual %.2f px\n",
                g.vertical_offset_px, g.rotation_deg, g.scale, g.residual_px);
  } else {
    std::printf("QC geometry: not measured (too few textured points matched)\n");
  }
  const QcParallax& p = qc.parallax;
  if (p.measured) {
    std::printf(
        "QC parallax: 2%% %.1f px (%.2f degrees), median %.1f px (%.2f), 98%% %.1f px (%.2f); "
        "convergence shift %+.1f px\n",
        p.p2_px, p.p2_deg, p.p50_px, p.p50_deg, p.p98_px, p.p98_deg, p.convergence_shift_px);
  }
  const QcColour& c = qc.colour;
  if (c.measured) {
    std::printf("QC colour: gain %.3f %.3f %.3f, offset %+.1f %+.1f %+.1f, brightness ratio %.3f", c.gain[0],
                c.gain[1], c.gain[2], c.offset[0], c.offset[1], c.offset[2], c.brightness_ratio);
    // The sharpness ratio is appended to the colour line, so it is printed only when colour was
    // measured too.
    if (qc.sharpness_measured) std::printf("; sharpness ratio %.2f", qc.sharpness_ratio);
    std::printf("\n");
  }
  for (const QcFinding& f : qc.findings) {
    // As in the JSON, any eye other than first or second reads "both eyes".
    const char* eye =
        f.eye == QcEye::kFirst ? "first eye" : (f.eye == QcEye::kSecond ? "second eye" : "both eyes");
    std::printf("QC %s %s (%s): %s. Correction: %s.\n",
                f.severity == QcSeverity::kFault ? "fault" : "warning", f.code.c_str(), eye,
                f.message.c_str(), f.correction.c_str());
  }
}

}  // namespace quorva
