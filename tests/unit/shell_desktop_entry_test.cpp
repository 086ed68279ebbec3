#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/autostart.hpp"
#include "shell/desktop_entry.hpp"
#include "shell/notify_identity.hpp"
#include "tests/unit/temp_dir.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel::shell {
namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
  }
  ~ScopedEnv() { old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str()); }
};

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/opt/ostrel/ostrel", R"("/opt/ostrel/ostrel")"},
      {"/home/a b/My Apps/ostrel", R"("/home/a b/My Apps/ostrel")"},
      {R"(/tmp/say "hi"/ostrel)", R"("/tmp/say \"hi\"/ostrel")"},
      {"/tmp/$HOME/ostrel", R"("/tmp/\$HOME/ostrel")"},
      {"/tmp/100%/%f/ostrel", R"("/tmp/100%%/%%f/ostrel")"},
      {"/tmp/`id`/ostrel", R"("/tmp/\`id\`/ostrel")"},
      {R"(/tmp/back\slash/ostrel)", R"("/tmp/back\\slash/ostrel")"},
  };
  for (const auto& c : cases) EXPECT_EQ(exec_argument(c.path), c.exec) << c.path;
  // The entry's own string escaping doubles the backslashes once more.
  DesktopEntry e{"Ostrel", R"(/tmp/back\slash/ostrel)", "", "", {}};
  EXPECT_NE(desktop_entry_text(e).find("Exec=\"/tmp/back\\\\\\\\slash/ostrel\"\n"),
            std::string::npos);
}

// GLib's key-file reader, its argument splitting and "%%" expansion must give back the
// exact path, however odd.
TEST(DesktopEntry, AGlibReaderGetsThePathBack) {
  TempDir dir;
  for (std::string path : {"/home/a b/ostrel", "/tmp/q\"uote/it's/ostrel", "/tmp/$x/`y`/ostrel",
                           "/tmp/50%/%u %U/ostrel", "/tmp/back\\slash/ostrel",
                           "/tmp/new\nline/ostrel", "/tmp/semi;colon & amp|pipe/ostrel"}) {
    DesktopEntry e{"Ostrel", path, "", "ostrel", {}};
    fs::path file = dir.path / "t.desktop";
    ASSERT_TRUE(write_file_replacing(file, desktop_entry_text(e)));
    // GLib's own key-file reader undoes the string escaping, as GDesktopAppInfo does.
    GKeyFile* kf = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) << path;
    gchar* cmdline = g_key_file_get_string(kf, "Desktop Entry", "Exec", nullptr);
    ASSERT_NE(cmdline, nullptr) << path;
    gchar** argv = nullptr;
    int argc = 0;
    ASSERT_TRUE(g_shell_parse_argv(cmdline, &argc, &argv, nullptr)) << cmdline;
    ASSERT_EQ(argc, 1) << cmdline;
    std::string arg = argv[0], expanded;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      expanded += arg[i];
      if (arg[i] == '%' && i + 1 < arg.size() && arg[i + 1] == '%') ++i;
    }
    EXPECT_EQ(expanded, path);
    g_strfreev(argv);
    g_free(cmdline);
    g_key_file_unref(kf);
  }
}

TEST(DesktopEntry, TheApplicationsEntryPointsAtTheRunningExecutable) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path.c_str());
  fs::path entry = dir.path / "applications" / "com.brindlecot.app.desktop";
  {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nExec=/somewhere/else\n";
  }
  EXPECT_EQ(ensure_aumid_shortcut("com.brindlecot.app", "Ostrel"), std::nullopt);
  std::string text = read_all(entry);
  auto exe = updater::current_exe_path();
  ASSERT_TRUE(exe);
  EXPECT_NE(text.find("Exec=" + escape_value(exec_argument(exe->string())) + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Name=Ostrel\n"), std::string::npos);
  EXPECT_NE(text.find("StartupWMClass=ostrel\n"), std::string::npos);
  fs::path icon = dir.path / "icons/hicolor/32x32/apps/com.brindlecot.app.png";
  EXPECT_NE(text.find("Icon=" + icon.string() + "\n"), std::string::npos);
  EXPECT_EQ(read_all(icon).substr(1, 3), "PNG");
}

TEST(DesktopEntry, WithoutAnyHomeTheEntryFailsWithTheStepsText) {
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(ensure_aumid_shortcut("com.brindlecot.app", "Ostrel"),
            "XDG_DATA_HOME: HOME is not set");
}

TEST(Autostart, EnableWritesTheEntryDisableRemovesIt) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path.c_str());
  fs::path entry = dir.path / "autostart" / "com.brindlecot.app.desktop";
  EXPECT_EQ(*autostart_is_enabled(), false);
  ASSERT_TRUE(autostart_enable());
  EXPECT_EQ(*autostart_is_enabled(), true);
  auto exe = updater::current_exe_path();
  EXPECT_NE(read_all(entry).find("Exec=" + escape_value(exec_argument(exe->string()))),
            std::string::npos);
  ASSERT_TRUE(autostart_enable());  // again: still one entry, rewritten
  ASSERT_TRUE(autostart_disable());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(*autostart_is_enabled(), false);
  EXPECT_TRUE(autostart_disable());  // nothing to remove is fine
  // Switched off by the desktop's settings counts as not registered.
  ASSERT_TRUE(autostart_enable());
  std::ofstream(entry, std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(*autostart_is_enabled(), false);
}

}  // namespace
}  // namespace ostrel::shell
