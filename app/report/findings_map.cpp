#include "report/findings_map.h"

#include <algorithm>
#include <cmath>

#include "oiio/encoded_image.h"
#include "report/finding_kinds.h"
#include "report/map_drawing.h"
#include "report/parallax_view.h"
#include "report/user_frame.h"

namespace quorva {
namespace {

constexpr Colour kCannotFormBanner{0.62f, 0.08f, 0.08f};
constexpr Colour kCanFormBanner{0.08f, 0.42f, 0.18f};

// The lines of a block of text: words, size, bold.
struct TextLine {
  std::string words;
  int size = 0;
  bool bold = false;
};

int line_height(int size) { return size + size / 2; }

int block_height(const std::vector<TextLine>& lines) {
  int height = 0;
  for (const TextLine& l : lines) height += line_height(l.size);
  return height;
}

void add_wrapped(std::vector<TextLine>& lines, const std::string& words, int width, int size,
                 bool bold = false) {
  for (const std::string& line : wrap(words, width, size)) lines.push_back({line, size, bold});
}

// An entry of the legend: a swatch (an outlined square in a kind's stroke, or none) and words.
struct LegendEntry {
  std::string words;
  bool has_stroke = false;
  Stroke stroke;
};

// Pixels of the map in user orientation, from the eyes and the portrait findings: a banner, then `rows` rows
// of two views of the user's image size side by side, then the legend.
class Canvas {
 public:
  Canvas(const Geometry& g, int rows, int banner, int legend) : g_(g), banner_(banner) {
    width_ = g.transposed ? g.rows : g.clos;
    height_ = g.transposed ? g.clos : g.rows;
    buffer_.reset(OIIO::ImageSpec(2 * width_, banner + rows * height_ + legend, 3, OIIO::TypeDesc::FLOAT));
    rows_ = rows;
  }
  int width() const { return width_; }  // of one view
  int height() const { return height_; }
  OIIO::ROI view(int column, int row) const {
    return OIIO::ROI(column * width_, (column + 1) * width_, banner_ + row * height_,
                     banner_ + (row + 1) * height_);
  }
  OIIO::ROI banner() const { return OIIO::ROI(0, 2 * width_, 0, banner_); }
  OIIO::ROI legend() const {
    return OIIO::ROI(0, 2 * width_, banner_ + rows_ * height_, buffer_.spec().height);
  }
  OIIO::ImageBuf& buffer() { return buffer_; }

  // The portrait pixel under user pixel (x, y).
  void portrait(int x, int y, int& px, int& py) const {
    px = g_.transposed ? y : x;
    py = g_.transposed ? x : y;
  }
  // The eyes are as the user gave them.
  Colour sample(const float* image, int x, int y) const {
    const float* p = image + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }

 private:
  const Geometry& g_;
  int banner_ = 0;
  int rows_ = 1;
  int width_ = 0;
  int height_ = 0;
  OIIO::ImageBuf buffer_;
};

Colour dimmed(const Colour& c) {
  const float grey = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
  const Colour muted = mix({grey, grey, grey}, c, 0.4f);
  return {0.08f + 0.45f * muted[0], 0.08f + 0.45f * muted[1], 0.08f + 0.45f * muted[2]};
}

// Where the matching is unreliable the compensated eye's pixels are guesses: shown as hatching instead.
Colour unreliable_hatch(int x, int y) {
  return (x + y) % 8 < 2 ? Colour{0.42f, 0.42f, 0.42f} : Colour{0.14f, 0.14f, 0.14f};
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

Stroke stroke_of(const MapFinding& m, int size) {
  const FindingKind& kind = finding_kind(m.code);
  const int thickness = std::max(2, size / 6);
  if (m.near_miss) return {mix(kind.rgb, kBlack, 0.25f), kind.style, std::max(1, thickness / 2), 0};
  return {kind.rgb, kind.style, thickness, std::max(1, thickness / 2 + 1)};
}

PixelRect bounds(const std::vector<PixelRect>& rects) {
  PixelRect b = rects.front();
  for (const PixelRect& r : rects) {
    const int right = std::max(b.x + b.width, r.x + r.width);
    const int bottom = std::max(b.y + b.height, r.y + r.height);
    b.x = std::min(b.x, r.x);
    b.y = std::min(b.y, r.y);
    b.width = right - b.x;
    b.height = bottom - b.y;
  }
  return b;
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Each finding's tag beside it in the first eye's view: above its outline, else below, else inside; a
// tag that would cover another is left out (the legend still counts its finding).
void draw_tags(OIIO::ImageBuf& buffer, const OIIO::ROI& view, const std::vector<MapFinding>& found,
               int size) {
  std::vector<PixelRect> taken;
  for (const MapFinding& m : found) {
    if (m.near_miss || m.rects.empty() || m.label.empty()) continue;
    // Beside the finding's topmost rectangle, where its outline is.
    const PixelRect b = bounds(m.rects);
    const PixelRect top = *std::min_element(
        m.rects.begin(), m.rects.end(),
        [](const PixelRect& p, const PixelRect& q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
    const int w = text_width(m.label, size) + size;
    const int h = line_height(size);
    const int x = std::clamp(view.xbegin + top.x, view.xbegin, std::max(view.xbegin, view.xend - w));
    for (const int y :
         {view.ybegin + top.y - h - 1, view.ybegin + b.y + b.height + 1, view.ybegin + top.y + 2}) {
      const PixelRect tag{x, y, w, h};
      if (y < view.ybegin || y + h > view.yend || x + w > view.xend) continue;
      if (std::any_of(taken.begin(), taken.end(), [&](const PixelRect& t) { return overlaps(t, tag); }))
        continue;
      fill(buffer, x, y, x + w - 1, y + h - 1, {0.02f, 0.02f, 0.02f});
      text(buffer, view, x + size / 2, y + size + size / 8, m.label, size, finding_kind(m.code).rgb);
      taken.push_back(tag);
      break;
    }
  }
}

// The legend's entries: what the tint means, then every kind found, with how many.
std::vector<LegendEntry> legend_entries(const MapContent& c, int size) {
  std::vector<LegendEntry> entries;
  std::vector<std::pair<std::string, int>> kinds;
  for (const MapFinding& m : c.found) {
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == m.code; });
    if (it == kinds.end()) {
      kinds.push_back({m.code, 1});
    } else {
      ++it->second;
    }
  }
  for (const auto& kind : kinds) {
    const std::string& code = kind.first;
    const int n = kind.second;
    const bool near = std::any_of(c.found.begin(), c.found.end(),
                                  [&](const MapFinding& m) { return m.code == code && m.near_miss; });
    MapFinding sample{code, "", 0, near, {}};
    entries.push_back(
        {finding_kind(code).name + " (" + std::to_string(n) + ")", true, stroke_of(sample, size)});
  }
  if (kinds.empty()) entries.push_back({"nothing found where the eyes are compared", false, {}});
  return entries;
}

// The legend's height at `size` over `width` pixels: the tint's scale (title, bar, figures), then the
// entries flowing left to right.
int legend_layout(const std::vector<LegendEntry>& entries, int width, int size,
                  std::vector<std::pair<int, int>>* places = nullptr) {
  const int line = line_height(size);
  int y = 3 * line + size;  // below the scale
  int x = size / 2;
  for (const LegendEntry& e : entries) {
    const int w = 2 * size + text_width(e.words, size) + size;
    if (x > size / 2 && x + w > width) {
      x = size / 2;
      y += line;
    }
    if (places) places->push_back({x, y});
    x += w + size;
  }
  return y + line / 2;
}

void draw_legend(Canvas& canvas, const MapContent& c, const std::vector<LegendEntry>& entries, int size) {
  OIIO::ImageBuf& buffer = canvas.buffer();
  const OIIO::ROI area = canvas.legend();
  fill(buffer, area.xbegin, area.ybegin, area.xend - 1, area.yend - 1, kBlack);
  const int line = line_height(size);
  const int x = area.xbegin + size / 2;
  int y = area.ybegin + line;
  const float t = c.findings.lumcolor.threshold;
  text(buffer, area, x, y, "tint: colour difference between the eyes, ΔE", size);
  // The scale from half the threshold to twice it, the threshold marked by a white tick.
  y += size / 2;
  const int bar_width = std::max(8, std::min(area.width() - size, 16 * size));
  for (int i = 0; i < bar_width; ++i) {
    const HeatColour h = heat_colour(0.5f + 1.5f * static_cast<float>(i) / static_cast<float>(bar_width - 1));
    fill(buffer, x + i, y, x + i, y + size - 1, mix(kBlack, h.rgb, std::min(1.0f, 2 * h.opacity)));
  }
  const int tick = x + bar_width / 3;
  fill(buffer, tick - 1, y - 3, tick, y + size + 2, kWhite);
  y += size + line - size / 4;
  const std::string limit = "limit " + number(t);
  text(buffer, area, x, y, number(t / 2), size);
  text(buffer, area, tick - text_width(limit, size) / 2, y, limit, size);
  text(buffer, area, x + bar_width - text_width(number(2 * t), size), y, number(2 * t), size);

  std::vector<std::pair<int, int>> places;
  legend_layout(entries, area.width(), size, &places);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int ex = area.xbegin + places[i].first;
    const int baseline = area.ybegin + places[i].second;
    if (entries[i].has_stroke) {
      Stroke stroke = entries[i].stroke;
      stroke.thickness = std::min(stroke.thickness, size / 4);
      outline_region(buffer, {{ex, baseline - size + 1, 2 * size - size / 2, size}}, 0, 0, area, stroke);
    }
    text(buffer, area, ex + 2 * size, baseline, entries[i].words, size);
  }
}

}  // namespace

HeatColour heat_colour(float ratio) {
  if (!(ratio >= 0.5f)) return {{0.0f, 0.0f, 0.0f}, 0.0f};
  if (ratio < 1.0f) {
    const float t = (ratio - 0.5f) / 0.5f;
    return {mix({0.1f, 0.25f, 0.9f}, {0.1f, 0.85f, 0.9f}, t), 0.2f + 0.15f * t};
  }
  const float t = std::min(ratio - 1.0f, 1.0f);
  return {mix({1.0f, 0.9f, 0.0f}, {0.9f, 0.05f, 0.05f}, t), 0.6f};
}

int map_text_size(int width, int height) {
  const double fitted = std::max(width / 1920.0, height / 1080.0);
  return std::max(11, static_cast<int>(std::lround(16 * fitted)));
}

OIIO::ImageBuf draw_findings_map(const MapContent& c) {
  const Findings& f = c.findings;
  const Geometry& g = f.geometry;
  const int rows = c.parallax ? 2 : 1;
  const int view_width = g.transposed ? g.rows : g.clos;
  const int view_height = g.transposed ? g.clos : g.rows;
  const int size = map_text_size(2 * view_width, rows * view_height);

  // The banner: the verdict large, then what decided it and what else was found.
  const int text_room = 2 * view_width - size;
  std::vector<TextLine> banner;
  add_wrapped(banner, c.verdict.verdict, text_room, size + size / 2, true);
  add_wrapped(banner, c.verdict.decided_by, text_room, size);
  if (!c.verdict.also.empty()) add_wrapped(banner, c.verdict.also, text_room, size);
  if (!c.verdict.qc.empty()) add_wrapped(banner, c.verdict.qc, text_room, size);
  const std::vector<LegendEntry> entries = legend_entries(c, size);
  Canvas canvas(g, rows, block_height(banner) + size / 2, legend_layout(entries, 2 * view_width, size));

  OIIO::ImageBuf& buffer = canvas.buffer();
  const OIIO::ROI top = canvas.banner();
  fill(buffer, top.xbegin, top.ybegin, top.xend - 1, top.yend - 1,
       c.verdict.can_form ? kCanFormBanner : kCannotFormBanner);
  int y = top.ybegin;
  for (const TextLine& l : banner) {
    y += line_height(l.size);
    text(buffer, top, size / 2, y - l.size / 3, l.words, l.size, kWhite, l.bold);
  }

  // Both eyes' views are made in plain arrays and handed to the picture whole: pixel by pixel through the
  // buffer costs seconds at film sizes.
  const LumColorFindings& l = f.lumcolor;
  const ParallaxFindings* matched = c.parallax ? &c.parallax->findings : nullptr;
  const std::size_t pixels = static_cast<std::size_t>(canvas.width()) * canvas.height();
  std::vector<float> eyes[2] = {std::vector<float>(3 * pixels), std::vector<float>(3 * pixels)};
  for (int yy = 0; yy < canvas.height(); ++yy) {
    for (int x = 0; x < canvas.width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(yy) * canvas.width() + x;
      const HeatColour h = heat_colour(centred_mean(canvas, l, g.windowsize, x, yy) / l.threshold);
      const Colour first = mix(dimmed(canvas.sample(c.first, x, yy)), h.rgb, h.opacity);
      Colour second = unreliable_hatch(x, yy);
      if (!matched || i >= matched->kinds.size() || matched->kinds[i] != ParallaxPixel::kInterpolated) {
        const Colour s = canvas.sample(c.second, x, yy);
        second = {0.1f + 0.75f * s[0], 0.1f + 0.75f * s[1], 0.1f + 0.75f * s[2]};
      }
      std::copy(first.begin(), first.end(), eyes[0].begin() + static_cast<std::ptrdiff_t>(3 * i));
      std::copy(second.begin(), second.end(), eyes[1].begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
  }
  for (int column = 0; column < 2; ++column) {
    OIIO::ROI view = canvas.view(column, 0);
    view.chbegin = 0;
    view.chend = 3;
    buffer.set_pixels(view, OIIO::TypeDesc::FLOAT, eyes[column].data());
  }
  // Near misses first, so that findings lie over them; the second eye gets the outlines without tags.
  for (const bool near : {true, false}) {
    for (const MapFinding& m : c.found) {
      if (m.near_miss != near) continue;
      const Stroke stroke = stroke_of(m, size);
      outline_region(buffer, m.rects, 0, top.yend, canvas.view(0, 0), stroke);
      outline_region(buffer, m.rects, canvas.width(), top.yend, canvas.view(1, 0), stroke);
    }
  }
  draw_tags(buffer, canvas.view(0, 0), c.found, size);
  caption(buffer, canvas.view(0, 0), "first eye, findings outlined", size);
  caption(buffer, canvas.view(1, 0),
          c.parallax ? "second eye, compensated (hatched: matching unreliable here)" : "second eye", size);
  if (c.parallax) {
    draw_parallax_view(buffer, canvas.view(0, 1), *c.parallax, size);
    draw_parallax_legend(buffer, canvas.view(1, 1), *c.parallax, size);
  }
  draw_legend(canvas, c, entries, size);
  return std::move(buffer);
}

OIIO::ImageBuf thumbnail(const OIIO::ImageBuf& map, int width) {
  const int w = map.spec().width;
  const int h = map.spec().height;
  const int block = std::max(1, (w + width - 1) / std::max(1, width));
  const int tw = std::max(1, w / block);
  const int th = std::max(1, h / block);
  std::vector<float> whole(static_cast<std::size_t>(w) * h * 3);
  map.get_pixels(OIIO::ROI(0, w, 0, h, 0, 1, 0, 3), OIIO::TypeDesc::FLOAT, whole.data());
  std::vector<float> small(static_cast<std::size_t>(tw) * th * 3, 0.0f);
  const float share = 1.0f / static_cast<float>(block * block);
  for (int y = 0; y < th * block; ++y) {
    for (int x = 0; x < tw * block; ++x) {
      const float* from = &whole[(static_cast<std::size_t>(y) * w + x) * 3];
      float* to = &small[(static_cast<std::size_t>(y / block) * tw + x / block) * 3];
      for (int c = 0; c < 3; ++c) to[c] += share * from[c];
    }
  }
  OIIO::ImageBuf out(OIIO::ImageSpec(tw, th, 3, OIIO::TypeDesc::FLOAT));
  out.set_pixels(OIIO::ROI(0, tw, 0, th, 0, 1, 0, 3), OIIO::TypeDesc::FLOAT, small.data());
  return out;
}

bool encode_png(const OIIO::ImageBuf& map, std::string& png, std::string& error) {
  OIIO::ImageSpec spec = map.spec();
  spec.set_format(OIIO::TypeDesc::UINT8);
  // A middling compression: the highest takes seconds at film sizes for a few percent.
  spec.attribute("png:compressionLevel", 3);
  return encode_image(
      "map.png", spec, [&map](OIIO::ImageOutput& out) { return map.write(&out); }, png, error);
}

}  // namespace quorva
