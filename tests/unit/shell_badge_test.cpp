#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"
#include "shell/badge.hpp"
#include "shell/badge_images.hpp"
#include "shell/desktop.hpp"
#include "tests/unit/fake_window.hpp"

namespace ostrel::shell {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST(Badge, CountsPickTheirImage) {
  const std::pair<std::uint32_t, int> cases[] = {
      {0, 0},     {1, 1},     {42, 42},         {99, 99},
      {100, 100}, {101, 100}, {4'000'000, 100}, {4294967295u, 100}};
  for (auto [count, index] : cases) EXPECT_EQ(badge_index(count), index) << count;
}

TEST(Badge, EveryImageIsASmallRgbaPngWithOnlyTheThreeChunks) {
  std::set<std::vector<std::uint8_t>> distinct;
  for (int n = 1; n <= kBadgeImageCount; ++n) {
    const auto& png = badge_png(n);
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    std::vector<std::string> chunks;
    std::vector<std::uint8_t> idat;
    for (std::size_t at = 8; at + 12 <= png.size();) {
      std::uint32_t len = be32(&png[at]);
      std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
      const std::uint8_t* data = &png[at + 8];
      EXPECT_EQ(be32(data + len), std::uint32_t(crc32(0, &png[at + 4], len + 4)));
      if (type == "IHDR") {
        EXPECT_EQ(be32(data), 32u);
        EXPECT_EQ(be32(data + 4), 32u);
        EXPECT_EQ(data[8], 8);   // depth
        EXPECT_EQ(data[9], 6);   // RGBA
        EXPECT_EQ(data[12], 0);  // not interlaced
      }
      if (type == "IDAT") idat.insert(idat.end(), data, data + len);
      chunks.push_back(type);
      at += 12 + len;
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << n;
    // What the image holds: transparent corners, a red disc, a white rim.
    std::vector<std::uint8_t> raw(32 * 129 + 16);
    uLongf raw_len = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_len, idat.data(), uLong(idat.size())), Z_OK);
    ASSERT_EQ(raw_len, 32u * 129u);  // a filter byte and 32 pixels per row
    auto px = [&](int x, int y) { return &raw[std::size_t(y) * 129 + 1 + std::size_t(x) * 4]; };
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(px(x, y)[3], 0);
    const std::uint8_t* disc = px(3, 16);
    EXPECT_EQ(std::vector<int>(disc, disc + 4), (std::vector<int>{229, 72, 77, 255})) << n;
    EXPECT_GT(px(16, 0)[0], 240);
    distinct.insert(badge_image(n).rgba);
  }
  EXPECT_EQ(distinct.size(), std::size_t(kBadgeImageCount));
}

TEST(Badge, AnImageDecoderReadsTheBytes) {
  for (int n : {1, 57, 100}) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const auto& png = badge_png(n);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    GdkPixbuf* pix = gdk_pixbuf_loader_get_pixbuf(loader);
    EXPECT_EQ(gdk_pixbuf_get_width(pix), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pix));
    const guint8* p = gdk_pixbuf_read_pixels(pix);
    const Icon& img = badge_image(n);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), p));
    g_object_unref(loader);
  }
}

struct FakeLauncher final : LauncherBadge {
  std::vector<std::uint32_t> counts;
  bool fail = false;
  Status set_count(std::uint32_t c) override {
    counts.push_back(c);
    if (fail) return AppError::config("launcher entry: no bus");
    return Unit{};
  }
};

TEST(Badge, CallsApplyInTheOrderMadeAndZeroRestoresTheIcon) {
  FakeWindow window;
  FakeLauncher launcher;
  for (std::uint32_t c : {3u, 0u, 4'000'000u})
    ASSERT_TRUE(apply_unread_badge(window, &launcher, c));
  EXPECT_EQ(launcher.counts, (std::vector<std::uint32_t>{3, 0, 4'000'000}));
  ASSERT_EQ(window.icons.size(), 3u);
  EXPECT_EQ(window.icons[1].rgba, default_window_icon().rgba);
  EXPECT_EQ(window.icons[2].rgba, overlay_badge(default_window_icon(), badge_image(100)).rgba);
  EXPECT_NE(window.icons[0].rgba, window.icons[2].rgba);
}

struct BadgeCommand : ::testing::Test {
  AppState state;
  FakeWindow window;
  FakeLauncher launcher;
  Desktop desktop;
  bool has_window = true;
  BadgeCommand() {
    desktop.launcher = &launcher;
    state.desktop = &desktop;
    state.main_window = [this]() -> Window* { return has_window ? &window : nullptr; };
  }
  CommandOutcome run(nlohmann::json args) {
    CommandOutcome out;
    EXPECT_TRUE(dispatch(command_table(), {"window_set_unread_badge", std::move(args), state},
                         [&](CommandOutcome o) { out = std::move(o); }));
    return out;
  }
};

TEST_F(BadgeCommand, AnswersNullEvenWhenTheLauncherFails) {
  EXPECT_TRUE(run({{"count", 7}}).ok);
  launcher.fail = true;
  auto out = run({{"count", 8}});
  EXPECT_TRUE(out.ok);
  EXPECT_TRUE(out.value.is_null());
  EXPECT_EQ(launcher.counts, (std::vector<std::uint32_t>{7, 8}));
}

TEST_F(BadgeCommand, FailsWithoutTheMainWindowOrWithABadCount) {
  has_window = false;
  EXPECT_EQ(run({{"count", 1}}).error, "config: no main window");
  has_window = true;
  EXPECT_EQ(run({{"count", -1}}).error,
            "invalid args `count` for command `window_set_unread_badge`: invalid value: "
            "integer `-1`, expected u32");
  EXPECT_TRUE(launcher.counts.empty());
}

}  // namespace
}  // namespace ostrel::shell
