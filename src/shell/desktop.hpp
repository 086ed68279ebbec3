#pragma once
// The desktop services beside the window, as small interfaces the platform layer implements:
// tray, notifications, file and message dialogs, the opener and the launcher badge. Every call
// is made on the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/result.hpp"
#include "shell/app_context.hpp"

namespace ostrel::shell {

struct TrayMenuItem {
  std::string id;
  std::string text;
};

// A click on the tray icon: which button, and whether it came up.
struct TrayClick {
  enum class Button { Left, Right, Middle } button = Button::Left;
  bool released = true;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  Icon icon;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(const TrayClick&)> on_icon_event;
  std::function<void(const std::string& item_id)> on_menu_event;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Registers the icon; a desktop without a tray host is not a failure.
  virtual Status create(TraySpec spec) = 0;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Title and body are plain text; the platform escapes them where the server reads markup.
  virtual Status notify(const std::string& title, const std::string& body) = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::string default_path;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;
};

struct MessageDialogOptions {
  std::string title;
  std::string message;
  std::string kind;  // "info", "warning" or "error"
  std::string ok_label;
  std::optional<std::string> cancel_label;  // a second button when set
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen paths, or none when the user cancelled.
  virtual Result<std::optional<std::vector<std::string>>> open(const OpenDialogOptions& o) = 0;
  virtual Result<std::optional<std::string>> save(const SaveDialogOptions& o) = 0;
  // True when the user chose the ok button.
  virtual Result<bool> message(const MessageDialogOptions& o) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(const std::string& url) = 0;
  virtual Status reveal(const std::string& path) = 0;
};

class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  // The launcher's unread count; 0 hides it.
  virtual Status set_count(std::uint32_t count) = 0;
};

struct Desktop {
  Tray* tray = nullptr;
  Notifier* notifier = nullptr;
  Dialogs* dialogs = nullptr;
  Opener* opener = nullptr;
  LauncherBadge* launcher = nullptr;
};

}  // namespace ostrel::shell
