// A probe of what the Windows installer leaves behind, run under Wine by
// the end-to-end tests (installer_wine.py): it reads back through the
// system's own calls what those tests cannot see from Linux, and plays the
// suite's running programs.
//
//   qx_winprobe attributes PATH...   one line per path: "0x%x" of
//                                    GetFileAttributesW, or "error N"
//   qx_winprobe shortcut LINK...     one line per link: target, a tab, and
//                                    the working folder, read through
//                                    IShellLinkW; or "error 0x%x"
//   qx_winprobe folders              CSIDL_LOCAL_APPDATA and
//                                    CSIDL_DESKTOPDIRECTORY, one per line
//   qx_winprobe hold-window CLASS    registers CLASS, opens a window of it,
//                                    prints "ready" and keeps it until its
//                                    standard input ends
//   qx_winprobe window CLASS MS BMP  waits up to MS milliseconds for a
//                                    visible window of CLASS with a caption,
//                                    prints "client W H", "caption TEXT" and
//                                    one "child CLASS X Y W H TEXT" line per
//                                    child window (client coordinates of
//                                    the window), saves the window's client
//                                    area as a 24-bit BMP, and closes it
//   qx_winprobe close CLASS MS       closes such a window as soon as it is
//                                    there (WM_CLOSE), and prints "closed"
//
// Output is UTF-8. The status is 0 when every step succeeded.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int Attributes(int count, wchar_t** paths) {
  int status = 0;
  for (int i = 0; i < count; ++i) {
    const DWORD attributes = GetFileAttributesW(paths[i]);
    char line[64];
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      std::snprintf(line, sizeof line, "error %lu", GetLastError());
      status = 1;
    } else {
      std::snprintf(line, sizeof line, "0x%lx", attributes);
    }
    PrintLine(line);
  }
  return status;
}

// The target and working folder of one shell link file.
HRESULT ReadShortcut(const wchar_t* path, std::wstring& target, std::wstring& folder) {
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  if (FAILED(hr)) return hr;
  IPersistFile* file = nullptr;
  hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    hr = file->Load(path, STGM_READ);
    wchar_t buffer[MAX_PATH * 2] = {};
    if (SUCCEEDED(hr)) hr = link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    if (SUCCEEDED(hr)) target = buffer;
    buffer[0] = 0;
    if (SUCCEEDED(hr)) hr = link->GetWorkingDirectory(buffer, MAX_PATH * 2);
    if (SUCCEEDED(hr)) folder = buffer;
    file->Release();
  }
  link->Release();
  return hr;
}

int Shortcuts(int count, wchar_t** paths) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int status = 0;
  for (int i = 0; i < count; ++i) {
    std::wstring target, folder;
    const HRESULT hr = ReadShortcut(paths[i], target, folder);
    if (FAILED(hr)) {
      char line[64];
      std::snprintf(line, sizeof line, "error 0x%lx", static_cast<unsigned long>(hr));
      PrintLine(line);
      status = 1;
    } else {
      PrintLine(Utf8(target) + "\t" + Utf8(folder));
    }
  }
  CoUninitialize();
  return status;
}

int Folders() {
  for (int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_DESKTOPDIRECTORY}) {
    wchar_t path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE)) return 1;
    PrintLine(Utf8(path));
  }
  return 0;
}

int HoldWindow(const wchar_t* className) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  if (RegisterClassW(&windowClass) == 0) return 1;
  HWND window = CreateWindowExW(0, className, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  PrintLine("ready");
  // The end of standard input (the test closing its pipe, or ending) ends
  // the message loop.
  const DWORD loopThread = GetCurrentThreadId();
  std::thread watcher([loopThread] {
    while (std::fgetc(stdin) != EOF) {
    }
    PostThreadMessageW(loopThread, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  watcher.join();
  DestroyWindow(window);
  return 0;
}

// The text of a window of another process: GetWindowTextW gives only the
// caption kept by the system, not the text of an edit field; the window
// itself answers WM_GETTEXT.
std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &length);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The client area of the window as a bottom-up 24-bit BMP file.
bool SaveClientArea(HWND window, const wchar_t* path) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return false;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageSize;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      saved = WriteFile(file, &header, sizeof header, &written, nullptr) &&
              WriteFile(file, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
              WriteFile(file, bits, imageSize, &written, nullptr);
      CloseHandle(file);
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, source);
  return saved;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM parent) {
  RECT bounds;
  GetWindowRect(child, &bounds);
  MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&bounds), 2);
  char place[96];
  std::snprintf(place, sizeof place, " %ld %ld %ld %ld ", bounds.left, bounds.top, bounds.right - bounds.left,
                bounds.bottom - bounds.top);
  PrintLine("child " + Utf8(ClassOf(child)) + place + Utf8(WindowText(child)));
  return TRUE;
}

// The visible window of the class once it has a caption (it is shown and
// set up); null when none comes within waitMs milliseconds.
HWND WaitForWindow(const wchar_t* className, int waitMs) {
  for (int waited = 0;; waited += 50) {
    HWND window = FindWindowW(className, nullptr);
    if (window != nullptr && IsWindowVisible(window) && GetWindowTextLengthW(window) > 0) return window;
    if (waited >= waitMs) {
      PrintLine("no window");
      return nullptr;
    }
    Sleep(50);
  }
}

int Close(const wchar_t* className, int waitMs) {
  HWND window = WaitForWindow(className, waitMs);
  if (window == nullptr) return 1;
  PostMessageW(window, WM_CLOSE, 0, 0);
  PrintLine("closed");
  return 0;
}

int Window(const wchar_t* className, int waitMs, const wchar_t* bmpPath) {
  HWND window = WaitForWindow(className, waitMs);
  if (window == nullptr) return 1;
  // Let the window finish painting before it is read.
  Sleep(500);
  RECT client;
  GetClientRect(window, &client);
  char line[64];
  std::snprintf(line, sizeof line, "client %ld %ld", client.right, client.bottom);
  PrintLine(line);
  PrintLine("caption " + Utf8(WindowText(window)));
  EnumChildWindows(window, PrintChild, reinterpret_cast<LPARAM>(window));
  const bool saved = SaveClientArea(window, bmpPath);
  PostMessageW(window, WM_CLOSE, 0, 0);
  return saved ? 0 : 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  const std::wstring command = argv[1];
  if (command == L"attributes") return Attributes(argc - 2, argv + 2);
  if (command == L"shortcut") return Shortcuts(argc - 2, argv + 2);
  if (command == L"folders") return Folders();
  if (command == L"hold-window" && argc == 3) return HoldWindow(argv[2]);
  if (command == L"window" && argc == 5) return Window(argv[2], _wtoi(argv[3]), argv[4]);
  if (command == L"close" && argc == 4) return Close(argv[2], _wtoi(argv[3]));
  std::fputs("qx_winprobe: unknown command\n", stderr);
  return 2;
}
