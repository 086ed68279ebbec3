#include "shell/badge_images.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

#include "shell/png.hpp"

namespace ostrel::shell {

namespace {

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;

// An elliptic arc in glyph units; angles in degrees, 0 pointing right, 90 pointing down.
Stroke arc(double cx, double cy, double rx, double ry, double from, double to) {
  Stroke s;
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    double t = (from + (to - from) * i / steps) * std::numbers::pi / 180.0;
    s.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return s;
}

std::vector<Stroke> rotated(std::vector<Stroke> strokes) {
  for (auto& s : strokes) {
    for (auto& p : s) p = {1.0 - p.x, 1.0 - p.y};
  }
  return strokes;
}

// The strokes of a glyph in a unit box (x and y from 0 to 1, y downwards).
std::vector<Stroke> glyph(char c) {
  switch (c) {
    case '0':
      return {arc(0.5, 0.5, 0.5, 0.5, 0, 360)};
    case '1':
      return {{{0.6, 0.0}, {0.6, 1.0}}, {{0.15, 0.25}, {0.6, 0.0}}};
    case '2': {
      Stroke s = arc(0.5, 0.28, 0.47, 0.28, 190, 395);
      s.push_back({0.02, 1.0});
      s.push_back({1.0, 1.0});
      return {s};
    }
    case '3':
      return {arc(0.5, 0.25, 0.44, 0.25, 200, 450), arc(0.5, 0.74, 0.5, 0.26, 270, 520)};
    case '4':
      return {{{0.78, 1.0}, {0.78, 0.0}, {0.0, 0.68}, {1.0, 0.68}}};
    case '5': {
      Stroke s{{0.92, 0.0}, {0.16, 0.0}, {0.1, 0.46}};
      Stroke bowl = arc(0.5, 0.66, 0.5, 0.34, 225, 515);
      s.insert(s.end(), bowl.begin(), bowl.end());
      return {s};
    }
    case '6':
      return {arc(0.5, 0.67, 0.5, 0.33, 0, 360), arc(0.56, 0.72, 0.52, 0.72, 180, 295)};
    case '7':
      return {{{0.0, 0.0}, {1.0, 0.0}, {0.38, 1.0}}};
    case '8':
      return {arc(0.5, 0.24, 0.4, 0.24, 0, 360), arc(0.5, 0.73, 0.5, 0.27, 0, 360)};
    case '9':
      return rotated(glyph('6'));
    case '+':
      return {{{0.0, 0.55}, {1.0, 0.55}}, {{0.5, 0.1}, {0.5, 1.0}}};
    default:
      return {};
  }
}

double segment_distance(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Strokes of a text placed in pixels, centred on the 32-pixel square.
struct Layout {
  std::vector<Stroke> strokes;
  double half_width;  // half the stroke width, pixels
};

Layout layout_text(const std::string& text) {
  const double height = text.size() == 1 ? 14.0 : text.size() == 2 ? 11.0 : 9.0;
  const double stroke = height * 0.19;
  const double width = height * 0.6;
  const double gap = height * 0.16;
  const double total = width * double(text.size()) + gap * double(text.size() - 1);
  double left = 16.0 - total / 2.0;
  const double top = 16.0 - height / 2.0;
  Layout out{{}, stroke / 2.0};
  for (char c : text) {
    for (const Stroke& s : glyph(c)) {
      Stroke placed;
      // The stroke's centre line keeps half a stroke inside the glyph's box.
      for (Point p : s) {
        placed.push_back({left + out.half_width + p.x * (width - stroke),
                          top + out.half_width + p.y * (height - stroke)});
      }
      out.strokes.push_back(std::move(placed));
    }
    left += width + gap;
  }
  return out;
}

bool on_glyph(const Layout& l, Point p) {
  for (const Stroke& s : l.strokes) {
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (segment_distance(p, s[i - 1], s[i]) <= l.half_width) return true;
    }
  }
  return false;
}

Icon draw_badge(const std::string& text) {
  constexpr int n = 32, samples = 4;
  constexpr double red[3] = {229, 72, 77};
  Layout layout = layout_text(text);
  Icon img;
  img.rgba.assign(n * n * 4, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double sum[3] = {0, 0, 0}, cover = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          Point p{x + (sx + 0.5) / samples, y + (sy + 0.5) / samples};
          double d = std::hypot(p.x - 16.0, p.y - 16.0);
          if (d > 16.0) continue;
          bool white = d > 15.0 || on_glyph(layout, p);
          for (int c = 0; c < 3; ++c) sum[c] += white ? 255.0 : red[c];
          cover += 1;
        }
      }
      std::uint8_t* px = &img.rgba[(y * n + x) * 4];
      if (cover == 0) continue;
      for (int c = 0; c < 3; ++c) px[c] = std::uint8_t(std::lround(sum[c] / cover));
      px[3] = std::uint8_t(std::lround(255.0 * cover / (samples * samples)));
    }
  }
  return img;
}

struct Entry {
  Icon image;
  std::vector<std::uint8_t> png;
};

const Entry& entry(int n) {
  static std::mutex mutex;
  static std::array<std::optional<Entry>, kBadgeImageCount> table;
  n = std::clamp(n, 1, kBadgeImageCount);
  std::lock_guard lock(mutex);
  auto& slot = table[std::size_t(n - 1)];
  if (!slot) {
    Icon img = draw_badge(n == kBadgeImageCount ? "99+" : std::to_string(n));
    auto png = encode_png(img);
    slot = Entry{std::move(img), std::move(png)};
  }
  return *slot;
}

}  // namespace

int badge_index(std::uint32_t count) {
  return int(std::min<std::uint32_t>(count, kBadgeImageCount));
}

const Icon& badge_image(int n) {
  return entry(n).image;
}

const std::vector<std::uint8_t>& badge_png(int n) {
  return entry(n).png;
}

Icon overlay_badge(const Icon& base, const Icon& badge) {
  // The badge, scaled to a little over half the icon by area averaging, sits in the lower right.
  Icon out = base;
  const int size = base.width * 5 / 8;
  const int ox = base.width - size, oy = base.height - size;
  const double scale = double(badge.width) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double acc[4] = {0, 0, 0, 0}, weight = 0;
      for (int by = int(y * scale); by < int(std::ceil((y + 1) * scale)); ++by) {
        for (int bx = int(x * scale); bx < int(std::ceil((x + 1) * scale)); ++bx) {
          const std::uint8_t* s = &badge.rgba[(by * badge.width + bx) * 4];
          double a = s[3] / 255.0;
          for (int c = 0; c < 3; ++c) acc[c] += s[c] * a;
          acc[3] += a;
          weight += 1;
        }
      }
      double a = acc[3] / weight;
      std::uint8_t* d = &out.rgba[((oy + y) * out.width + ox + x) * 4];
      double da = d[3] / 255.0;
      double oa = a + da * (1 - a);
      if (oa <= 0) continue;
      for (int c = 0; c < 3; ++c) {
        double src = acc[3] > 0 ? acc[c] / acc[3] : 0;
        d[c] = std::uint8_t(std::lround((src * a + d[c] * da * (1 - a)) / oa));
      }
      d[3] = std::uint8_t(std::lround(oa * 255));
    }
  }
  return out;
}

}  // namespace ostrel::shell
