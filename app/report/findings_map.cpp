#include "report/findings_map.h"

#include <algorithm>
#include <set>

#include "report/encoded_image.h"
#include "report/map_drawing.h"
#include "report/parallax_view.h"
#include "report/user_frame.h"

namespace quorva {
namespace {

// Pixels of the map in user orientation, read from the portrait images: two views of the user's image size
// side by side, and `rows` such rows.
class Canvas {
 public:
  Canvas(const Geometry& g, int rows) : g_(g) {
    width_ = g.transposed ? g.rows : g.clos;
    height_ = g.transposed ? g.clos : g.rows;
    buffer_.reset(OIIO::ImageSpec(2 * width_, rows * height_, 3, OIIO::TypeDesc::FLOAT));
  }
  int width() const { return width_; }  // of one view
  int height() const { return height_; }
  OIIO::ROI view(int column, int row) const {
    return OIIO::ROI(column * width_, (column + 1) * width_, row * height_, (row + 1) * height_);
  }
  OIIO::ImageBuf& buffer() { return buffer_; }

  // The portrait pixel under user pixel (x, y).
  void portrait(int x, int y, int& px, int& py) const {
    px = g_.transposed ? y : x;
    py = g_.transposed ? x : y;
  }
  Colour sample(const float* image, int x, int y) const {
    int px, py;
    portrait(x, y, px, py);
    const float* p = image + (static_cast<std::size_t>(py) * g_.clos + px) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  void set(int x, int y, const Colour& c) { buffer_.setpixel(x, y, c.data(), 3); }

 private:
  const Geometry& g_;
  int width_ = 0;
  int height_ = 0;
  OIIO::ImageBuf buffer_;
};

Colour dimmed(const Colour& c) {
  const float grey = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
  const Colour muted = mix({grey, grey, grey}, c, 0.4f);
  return {0.08f + 0.45f * muted[0], 0.08f + 0.45f * muted[1], 0.08f + 0.45f * muted[2]};
}

// The mean difference of the window centred on user pixel (x, y), or −1 where no window is centred.
float centred_mean(const Canvas& canvas, const LumColorFindings& l, int windowsize, int x, int y) {
  int px, py;
  canvas.portrait(x, y, px, py);
  const int wx = px - windowsize / 2;
  const int wy = py - windowsize / 2;
  if (wx < 0 || wy < 0 || wx >= l.positions_across || wy >= l.positions_down) return -1.0f;
  return l.mean_difference[static_cast<std::size_t>(wy) * l.positions_across + wx];
}

// What the legend says: the colour scale's title and one line per contour level drawn.
struct LegendLines {
  std::string scale = "colour difference: mean CIELAB dE of a window";
  std::vector<std::pair<int, std::string>> levels;  // level (−1: none), words

  LegendLines(const Findings& f, const std::set<int>& drawn) {
    if (drawn.empty()) levels.push_back({-1, "contour check: no window flagged"});
    for (int level : drawn) {
      levels.push_back({level, "contour flagged, coarsest level " + std::to_string(level) + " (window " +
                                   std::to_string(f.geometry.level_windowsize[level]) + ")"});
    }
  }
  int width(int size) const {
    int widest = text_width(scale, size);
    for (const auto& line : levels) widest = std::max(widest, 2 * size + text_width(line.second, size));
    return widest + size;
  }
};

// The legend, in the bottom-left corner of the second eye's half: the colour scale from half the threshold
// to twice it, the threshold marked by a white tick, and the outline colour of each level drawn. Its text
// shrinks to fit small pictures.
void draw_legend(Canvas& canvas, const Findings& f, const std::set<int>& drawn, int size) {
  OIIO::ImageBuf& buffer = canvas.buffer();
  const OIIO::ROI half = canvas.view(1, 0);
  const LegendLines lines(f, drawn);
  while (size > 7 && lines.width(size) > canvas.width() - 8) --size;
  const int line = size + size / 2;
  const int bar_width = std::min(lines.width(size) - size, 260);
  const int x0 = half.xbegin + 4;
  const int y0 = std::max(0, canvas.height() - 4 - (3 + static_cast<int>(lines.levels.size())) * line - size);
  fill(buffer, x0, y0, std::min(half.xend - 1, x0 + lines.width(size)), canvas.height() - 1, kBlack);

  const int bx = x0 + size / 2;
  int y = y0 + line;
  text(buffer, half, bx, y, lines.scale, size);
  y += size / 2;
  for (int i = 0; i < bar_width; ++i) {
    const HeatColour h = heat_colour(0.5f + 1.5f * static_cast<float>(i) / static_cast<float>(bar_width - 1));
    fill(buffer, bx + i, y, bx + i, y + size - 1, h.rgb);
  }
  const int tick = bx + bar_width / 3;
  fill(buffer, tick - 1, y - 3, tick, y + size + 2, kWhite);
  y += size + line;
  const float t = f.lumcolor.threshold;
  const std::string low = number(t / 2), mid = number(t) + " flags", high = number(2 * t);
  const int mid_x = tick - text_width(number(t), size) / 2;
  const int high_x = bx + bar_width - text_width(high, size);
  text(buffer, half, mid_x, y, mid, size);
  if (bx + text_width(low, size) + size / 2 < mid_x) text(buffer, half, bx, y, low, size);
  if (mid_x + text_width(mid, size) + size / 2 < high_x) text(buffer, half, high_x, y, high, size);

  for (const auto& [level, words] : lines.levels) {
    y += line;
    if (level >= 0) fill(buffer, bx, y - size + 2, bx + size - 1, y, level_colour(level));
    text(buffer, half, bx + (level >= 0 ? size + size / 2 : 0), y, words, size);
  }
}

}  // namespace

HeatColour heat_colour(float ratio) {
  if (!(ratio >= 0.5f)) return {{0.0f, 0.0f, 0.0f}, 0.0f};
  if (ratio < 1.0f) {
    const float t = (ratio - 0.5f) / 0.5f;
    return {mix({0.1f, 0.25f, 0.9f}, {0.1f, 0.85f, 0.9f}, t), 0.3f + 0.3f * t};
  }
  const float t = std::min(ratio - 1.0f, 1.0f);
  return {mix({1.0f, 0.9f, 0.0f}, {0.9f, 0.05f, 0.05f}, t), 0.85f};
}

Colour level_colour(int level) {
  // Apart from the heat overlay's blues, yellows and reds, and from each other.
  static const Colour palette[] = {{0.6f, 0.7f, 1.0f}, {0.45f, 1.0f, 0.2f},  {1.0f, 0.25f, 0.95f},
                                   {1.0f, 1.0f, 1.0f}, {1.0f, 0.75f, 0.45f}, {0.65f, 0.45f, 1.0f},
                                   {0.6f, 0.6f, 0.2f}, {0.0f, 0.6f, 0.5f},   {0.6f, 0.4f, 0.2f},
                                   {0.5f, 0.5f, 0.5f}};
  return palette[static_cast<std::size_t>(level) % (sizeof palette / sizeof palette[0])];
}

OIIO::ImageBuf draw_findings_map(const Findings& f, const float* first, const float* second,
                                 const ParallaxReport* parallax) {
  Canvas canvas(f.geometry, parallax ? 2 : 1);
  const LumColorFindings& l = f.lumcolor;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      Colour c = dimmed(canvas.sample(first, x, y));
      const float mean = centred_mean(canvas, l, f.geometry.windowsize, x, y);
      const HeatColour h = heat_colour(mean / l.threshold);
      canvas.set(x, y, mix(c, h.rgb, h.opacity));
      const Colour s = canvas.sample(second, x, y);
      canvas.set(canvas.width() + x, y, {0.1f + 0.75f * s[0], 0.1f + 0.75f * s[1], 0.1f + 0.75f * s[2]});
    }
  }
  std::set<int> levels;
  for (const FlaggedWindow& w : f.contour.windows) {
    if (w.levels.empty()) continue;
    const int coarsest = w.levels.front().level;
    levels.insert(coarsest);
    const int size = f.geometry.windowsize;
    PixelRect r = in_user_frame({w.left, w.top, size, size}, f.geometry.transposed);
    outline(canvas.buffer(), r, level_colour(coarsest));
    r.x += canvas.width();
    outline(canvas.buffer(), r, level_colour(coarsest));
  }
  const int size = std::clamp(canvas.height() / 40, 10, 18);
  draw_legend(canvas, f, levels, size);
  caption(canvas.buffer(), canvas.view(0, 0), "first eye", size);
  caption(canvas.buffer(), canvas.view(1, 0), parallax ? "second eye, compensated" : "second eye", size);
  if (parallax) {
    draw_parallax_view(canvas.buffer(), canvas.view(0, 1), *parallax, size);
    draw_parallax_legend(canvas.buffer(), canvas.view(1, 1), *parallax,
                         std::clamp(canvas.height() / 24, 10, 28));
  }
  return std::move(canvas.buffer());
}

bool encode_png(const OIIO::ImageBuf& map, std::string& png, std::string& error) {
  OIIO::ImageSpec spec = map.spec();
  spec.set_format(OIIO::TypeDesc::UINT8);
  return encode_image(
      "map.png", spec, [&map](OIIO::ImageOutput& out) { return map.write(&out); }, png, error);
}

}  // namespace quorva
