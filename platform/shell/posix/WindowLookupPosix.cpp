// Window lookup on X11, through xcb: the only part of the platform that
// speaks to the display server, and the only one that links xcb.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "shell/WindowLookup.h"

namespace {

// One connection to the display for the length of a call.
class Display {
 public:
  Display() {
    if (std::getenv("DISPLAY") == nullptr) return;  // xcb would guess ":0"
    conn_ = xcb_connect(nullptr, nullptr);
    if (conn_ != nullptr && xcb_connection_has_error(conn_) != 0) {
      xcb_disconnect(conn_);
      conn_ = nullptr;
    }
  }
  ~Display() {
    if (conn_ != nullptr) xcb_disconnect(conn_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  xcb_connection_t* get() const { return conn_; }
  explicit operator bool() const { return conn_ != nullptr; }

  xcb_atom_t Atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  // The bytes of a window property of 8-bit format; "" when it is missing.
  std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, window, property, type, 0, 4096), nullptr);
    std::string value;
    if (reply != nullptr && reply->format == 8) {
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
  }

  // Waits until the server has handled every request sent so far.
  void Sync() const { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

 private:
  xcb_connection_t* conn_ = nullptr;
};

// The class part of WM_CLASS ("instance\0class\0"); false when the window
// has no WM_CLASS.
bool WindowClass(const Display& display, xcb_window_t window, std::string& className) {
  const std::string value = display.Property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (value.empty()) return false;
  const size_t nul = value.find('\0');
  className = nul == std::string::npos ? std::string() : std::string(value.c_str() + nul + 1);
  return true;
}

bool SameClass(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// Looks at the children of parent from the top of the stack down. A child
// with a WM_CLASS is a client window; one without may be a window manager's
// frame, looked through up to depth levels.
xcb_window_t FindClient(const Display& display, xcb_window_t parent, const std::string& className,
                        int depth) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(display.get(), xcb_query_tree(display.get(), parent), nullptr);
  if (tree == nullptr) return XCB_WINDOW_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  const int count = xcb_query_tree_children_length(tree);
  xcb_window_t found = XCB_WINDOW_NONE;
  for (int i = count - 1; i >= 0 && found == XCB_WINDOW_NONE; --i) {
    std::string cls;
    if (WindowClass(display, children[i], cls)) {
      if (SameClass(cls, className)) found = children[i];
    } else if (depth > 0) {
      found = FindClient(display, children[i], className, depth - 1);
    }
  }
  std::free(tree);
  return found;
}

bool WindowExists(const Display& display, xcb_window_t window, bool& viewable) {
  xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
      display.get(), xcb_get_window_attributes(display.get(), window), nullptr);
  if (attrs == nullptr) return false;
  viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attrs);
  return true;
}

}  // namespace

platform::HWND platform::FindWindowW(const UnicodeString& className) {
  Display display;
  if (!display || className.empty()) return 0;
  const std::string wanted = StringToUtf8(className);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display.get()));
  for (; it.rem > 0; xcb_screen_next(&it)) {
    const xcb_window_t found = FindClient(display, it.data->root, wanted, 2);
    if (found != XCB_WINDOW_NONE) return found;
  }
  return 0;
}

bool platform::SetForegroundWindow(platform::HWND window) {
  Display display;
  bool viewable = false;
  if (!display || window == 0 || !WindowExists(display, window, viewable)) return false;
  xcb_connection_t* c = display.get();

  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);

  // The window manager's way (EWMH): a _NET_ACTIVE_WINDOW message to the
  // root, from an application (source 1).
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = display.Atom("_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 1;
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem > 0; xcb_screen_next(&it)) {
    xcb_send_event(c, 0, it.data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  // Without a window manager nobody answers the message: focus directly.
  if (viewable) xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  display.Sync();
  return true;
}

bool platform::SetWindowClass(platform::HWND window, const std::string& instanceName, const std::string& className) {
  Display display;
  bool viewable = false;
  if (!display || window == 0 || !WindowExists(display, window, viewable)) return false;
  std::string value = instanceName;
  value += '\0';
  value += className;
  value += '\0';
  xcb_change_property(display.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(value.size()), value.data());
  display.Sync();
  return true;
}

UnicodeString platform::GetWindowTitle(platform::HWND window) {
  Display display;
  if (!display || window == 0) return UnicodeString();
  std::string title = display.Property(window, display.Atom("_NET_WM_NAME"), display.Atom("UTF8_STRING"));
  if (title.empty()) title = display.Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
  return Utf8ToString(title);
}
