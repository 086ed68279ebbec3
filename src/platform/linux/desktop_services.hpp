#pragma once
// The Linux desktop services: GNotification, GtkFileChooserNative and message dialogs, the
// opener (default handler, FileManager1), the launcher badge (Unity LauncherEntry) and the
// StatusNotifierItem tray.

#include <functional>
#include <memory>

#include <gtk/gtk.h>

#include "shell/desktop.hpp"

namespace ostrel::platform {

struct LinuxDesktop {
  std::unique_ptr<shell::Tray> tray;
  std::unique_ptr<shell::Notifier> notifier;
  std::unique_ptr<shell::Dialogs> dialogs;
  std::unique_ptr<shell::Opener> opener;
  std::unique_ptr<shell::LauncherBadge> launcher;
  shell::Desktop view;  // the plain pointers handed to the core
};

// `parent` is the main window the dialogs belong to; it may change (null after it is gone).
std::unique_ptr<LinuxDesktop> make_linux_desktop(GApplication* app,
                                                 std::function<GtkWindow*()> parent);

std::unique_ptr<shell::Tray> make_sni_tray(GApplication* app);

// Cancels the dialogs that are open, so an exit request is not held up by one.
void cancel_running_dialogs();

}  // namespace ostrel::platform
