#include "controls/win32/Win32Controls.h"

#include <algorithm>
#include <map>
#include <utility>

#include "controls/win32/ControlImpl.h"

namespace {

// Sizes are laid out in pixels at 96 dots per inch.
constexpr int kLayoutDpi = 96;
constexpr int kPointsPerInch = 72;

HFONT MakeFont(const TFont& font) {
  if (font.Name.empty()) return nullptr;
  LOGFONTW description{};
  // A negative height asks for the em height, as a point size means it.
  description.lfHeight = -::MulDiv(font.Size, kLayoutDpi, kPointsPerInch);
  description.lfWeight = FW_NORMAL;
  // Any character set the typeface has: the texts are drawn from UTF-16,
  // č, š and ž included.
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const size_t length = std::min(font.Name.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy_n(font.Name.begin(), length, description.lfFaceName);
  return ::CreateFontIndirectW(&description);
}

}  // namespace

HWND WindowOf(const TControl& Control) { return Control.Impl().Window; }

HFONT FontOf(const TFont& Font) {
  static std::map<std::pair<UnicodeString, int>, HFONT> made;
  auto key = std::make_pair(Font.Name, Font.Size);
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  HFONT font = MakeFont(Font);
  if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  made.emplace(std::move(key), font);
  return font;
}
