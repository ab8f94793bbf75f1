// The real program on a real X server: an Xvfb that the test starts itself.
// A first start from a folder of its own relocates into the per-user folder
// of a temporary home and ends; the copy shows the window in its
// installation layout, found by its class. A /PREPARE start shows the
// preparation layout. An open window of the suite stops an installation.
// Screenshots are left in build/artifacts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "InstallerTestSupport.h"
#include "PackageSupport.h"
#include "Process.h"
#include "TestSupport.h"
#include "shell/WindowLookup.h"

namespace fs = std::filesystem;
using installertest::ArtefactPath;
using installertest::ScopedEnv;
using installertest::WritePackage;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Clock = std::chrono::steady_clock;

// Polls until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A child process with its own environment changes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
        int displayFd = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) {
        if (value.empty()) {
          unsetenv(name.c_str());
        } else {
          setenv(name.c_str(), value.c_str(), 1);
        }
      }
      if (displayFd >= 0) dup2(displayFd, 3);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it ended within the limit; -1 otherwise.
  int Wait(std::chrono::seconds limit) {
    int status = -1;
    WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (status == -1 || !WIFEXITED(status)) return -1;
    pid_ = -1;
    return WEXITSTATUS(status);
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// An X server of the test's own; Xvfb picks a free display and tells it
// through -displayfd.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen",
                                                               "0", "1024x768x24", "-nolisten", "tcp"},
                                      std::vector<std::pair<std::string, std::string>>{}, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

// A connection of the test's own to the X server.
class XConnection {
 public:
  explicit XConnection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
  ~XConnection() { xcb_disconnect(c_); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  xcb_atom_t Atom(const char* name) {
    auto* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : 0;
    free(r);
    return atom;
  }

  pid_t WindowPid(xcb_window_t w) {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (r != nullptr && xcb_get_property_value_length(r) == 4) {
      pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(r)));
    }
    free(r);
    return pid;
  }

  bool Viewable(xcb_window_t w) {
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool viewable = r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return viewable;
  }

  QSize Size(xcb_window_t w) {
    auto* r = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    const QSize size = r != nullptr ? QSize(r->width, r->height) : QSize();
    free(r);
    return size;
  }

  QImage Capture(xcb_window_t w) {
    const QSize size = Size(w);
    auto* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<uint16_t>(size.width()),
                      static_cast<uint16_t>(size.height()), ~0u),
        nullptr);
    QImage image;
    if (r != nullptr && xcb_get_image_data_length(r) >= size.width() * size.height() * 4) {
      image =
          QImage(xcb_get_image_data(r), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)
              .copy();
    }
    free(r);
    return image;
  }

  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

  // A mapped top-level window whose WM_CLASS names the class, as a program
  // of the suite has one.
  xcb_window_t CreateWindowOfClass(const std::string& className) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const std::string wmClass = std::string("tavo") + '\0' + className + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    xcb_map_window(c_, w);
    xcb_flush(c_);
    return w;
  }
  void DestroyWindow(xcb_window_t w) {
    xcb_destroy_window(c_, w);
    xcb_flush(c_);
  }

  // Asks the window to close, as the close button of its frame does.
  void Close(xcb_window_t w) {
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom("WM_PROTOCOLS");
    e.data.data32[0] = Atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_;
};

// Dark pixels: text has been drawn.
int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
  }
  return dark;
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    xvfb_ = std::make_unique<Xvfb>();
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    display_ = std::make_unique<ScopedEnv>("DISPLAY", xvfb_->display());
    x_ = std::make_unique<XConnection>(xvfb_->display());

    fs::create_directories(source());
    fs::create_directories(home());
    fs::copy_file(QX_BIN_DIR "/UpdateTAVO", source() / "UpdateTAVO");
    WriteFile(source() / "UpdateTAVO.db3", "");
  }

  fs::path source() const { return temp_.path() / "from usb"; }
  fs::path home() const { return temp_.path() / "home"; }
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"HOME", home().string()}, {"DISPLAY", xvfb_->display()}, {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_DATA_HOME", ""},     {"XDG_CONFIG_HOME", ""},       {"XDG_RUNTIME_DIR", ""},
            {"XDG_DESKTOP_DIR", ""}};
  }

  // Waits for the main window. After a relocation, a user without
  // administrator rights is asked about elevation first; the question is
  // closed (No).
  platform::HWND AwaitMainWindow(bool elevationAsked) {
    platform::HWND window = 0;
    WaitFor(
        [&] {
          if (elevationAsked && geteuid() != 0) {
            if (const platform::HWND question = platform::FindWindowW(u"UpdateTAVO")) x_->Close(question);
          }
          window = platform::FindWindowW(u"TMainTavoUpdateForm");
          return window != 0 && x_->Viewable(window);
        },
        std::chrono::seconds(30));
    return window;
  }

  QImage Screenshot(platform::HWND window, const char* name) {
    QImage image;
    WaitFor(
        [&] {
          image = x_->Capture(window);
          return DarkPixels(image) > 200;
        },
        std::chrono::seconds(10));
    image.save(QString::fromStdString(ArtefactPath(name)));
    return image;
  }

  TempDir temp_;
  std::unique_ptr<Xvfb> xvfb_;
  std::unique_ptr<ScopedEnv> display_;
  std::unique_ptr<XConnection> x_;
};

TEST_F(EndToEndTest, TheFirstStartHandsOverToTheCopyWhichShowsTheInstallationLayout) {
  Child first({(source() / "UpdateTAVO").string()}, Environment());
  EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << "the first process ends by itself";
  const fs::path perUser = home() / ".local/share/QX sistemi";
  EXPECT_TRUE(fs::exists(perUser / "UpdateTAVO"));
  EXPECT_TRUE(fs::exists(perUser / "UpdateTAVO.db3"));

  const platform::HWND window = AwaitMainWindow(true);
  ASSERT_NE(window, 0u) << "no window of the class TMainTavoUpdateForm";
  const pid_t copy = x_->WindowPid(window);
  ASSERT_GT(copy, 0);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(copy) + "/exe"), perUser / "UpdateTAVO");
  EXPECT_EQ(platform::GetWindowTitle(window), u"TAVO - namestitev verzije 1.0.0.0");
  EXPECT_EQ(x_->Size(window), QSize(602, 269));
  EXPECT_TRUE(platform::SetForegroundWindow(window));

  const QImage shot = Screenshot(window, "UpdateTAVO-xvfb-install.png");
  EXPECT_EQ(shot.size(), QSize(602, 269));

  // Closing the window ends the program.
  x_->Close(window);
  EXPECT_TRUE(WaitFor([&] { return platform::FindWindowW(u"TMainTavoUpdateForm") == 0; }, std::chrono::seconds(10)));
  kill(copy, SIGKILL);
}

// A build root without the suite: the first listed file cannot be read, and
// the question whether to read it again shows over the window. No ends the
// run with the error shown; the window stays.
TEST_F(EndToEndTest, APreparationStartShowsThePreparationLayoutInPlace) {
  WritePackage(source() / "UpdateTAVO.db3", {});
  auto environment = Environment();
  environment.emplace_back("TAVO_BUILD_ROOT", (temp_.path() / "no build here").string());
  Child program({(source() / "UpdateTAVO").string(), "/PREPARE"}, environment);
  const platform::HWND window = AwaitMainWindow(false);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(x_->WindowPid(window), program.pid()) << "a preparation run does not relocate";
  EXPECT_EQ(platform::GetWindowTitle(window), u"TAVO - priprava verzije 1.0.0.0");
  EXPECT_EQ(x_->Size(window).height(), 120);
  EXPECT_FALSE(fs::exists(home() / ".local/share/QX sistemi"));

  for (const char* shot : {"UpdateTAVO-xvfb-prepare-question.png", "UpdateTAVO-xvfb-prepare-error.png"}) {
    platform::HWND dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = platform::FindWindowW(u"UpdateTAVO")) != 0 && x_->Viewable(dialog); },
                        std::chrono::seconds(10)))
        << shot;
    EXPECT_TRUE(platform::GetWindowTitle(dialog) == u"Potrditev" || platform::GetWindowTitle(dialog) == u"Napaka");
    Screenshot(x_->Root(), shot);
    x_->Close(dialog);
    ASSERT_TRUE(WaitFor([&] { return !x_->Viewable(dialog); }, std::chrono::seconds(10)));
  }
  EXPECT_TRUE(x_->Viewable(window)) << "a failed run leaves the window open";
  Screenshot(window, "UpdateTAVO-xvfb-prepare.png");
}

// While a program of the suite has a window open, an installation only
// warns: no folder is made and nothing is deleted.
TEST_F(EndToEndTest, AnOpenSuiteWindowStopsTheInstallation) {
  WritePackage(source() / "UpdateTAVO.db3", {{u"{app}\\Lumar", u"Lumar.exe", "program"}});
  const fs::path target = temp_.path() / "target";
  ScopedEnv homeFolder("HOME", home().string());
  ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");  // its own window is not needed
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv desktop("XDG_DESKTOP_DIR", std::nullopt);
  for (const char* suiteClass : {"TmMainTavoMenuF", "TvPrijavaTAVOF", "TvGesloTAVOF"}) {
    SCOPED_TRACE(suiteClass);
    const xcb_window_t suite = x_->CreateWindowOfClass(suiteClass);
    ASSERT_TRUE(WaitFor([&] { return platform::FindWindowW(Utf8ToString(suiteClass)) != 0; }, std::chrono::seconds(5)));
    const testsupport::ProcessResult r = testsupport::RunProcess(
        {(source() / "UpdateTAVO").string(), "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + target.string()});
    x_->DestroyWindow(suite);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Opozorilo: Pred nadgradnjo je potrebno zapreti programe TAVO! [V redu]"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(home() / "Desktop/QX sistemi - TAVO"));
  }
}

TEST(WindowLookup, FindsNothingWithoutADisplay) {
  {
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    EXPECT_EQ(platform::FindWindowW(u"TMainTavoUpdateForm"), 0u);
    EXPECT_FALSE(platform::SetForegroundWindow(1));
  }
  ScopedEnv unreachable("DISPLAY", ":9999");
  EXPECT_EQ(platform::FindWindowW(u"TMainTavoUpdateForm"), 0u);
}

}  // namespace
