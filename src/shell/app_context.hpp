#pragma once
// The fixed description of the application the shell is built from: identity, the one
// window, the security policy and the embedded files.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_files.hpp"

namespace ostrel::shell {

struct Identity {
  std::string product_name = "Ostrel";
  std::string version = OSTREL_VERSION;
  std::string identifier = "com.brindlecot.app";
  std::string description = "Ostrel \u2014 lightweight cross-platform email client";
  std::string package_name = "ostrel";
  std::string authors = "The Ostrel developers";
};

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "Ostrel";
  int width = 1280, height = 840;
  int min_width = 960, min_height = 600;
  bool decorations = false;
  bool visible = false;
  bool drag_drop_enabled = false;
  bool zoom_hotkeys_enabled = false;
};

struct Icon {
  int width = 32, height = 32;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes per pixel
};

struct AppContext {
  Identity identity;
  WindowConfig window;
  std::string csp;
  std::span<const EmbeddedFile> files;
  Icon icon;
};

inline constexpr std::string_view kAppScheme = "ostrel";
inline constexpr std::string_view kAppHost = "app";

AppContext build_app_context(std::span<const EmbeddedFile> files,
                             std::span<const std::string_view> script_hashes);

// The default window icon: a blue tile with curved corners and a white line mark.
Icon default_window_icon();

}  // namespace ostrel::shell
