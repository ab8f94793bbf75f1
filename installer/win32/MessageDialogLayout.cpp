/*
 * Prepares a message dialog as plain data, without making a window. MessageDialogModel turns a
 * request into texts, results and two button indexes; LayoutMessageDialog turns measured sizes
 * into pixel rectangles; MessageDialogAnswer maps a command id back to a result through the model.
 * Button order is the link between them: the model's buttons, the caption widths and the command
 * ids must follow the same order.
 */
#include "win32/MessageDialogLayout.h"

#include <algorithm>

#include "Dialogs.h"

namespace {

TMessageDialogIcon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return TMessageDialogIcon::Warning;
    case mtError: return TMessageDialogIcon::Error;
    case mtInformation: return TMessageDialogIcon::Information;
    case mtConfirmation: return TMessageDialogIcon::Question;
    case mtCustom: break;
  }
  return TMessageDialogIcon::None;
}

// A button that is not in the list gives 0, the first button, so the index stays valid for any
// list that is not empty.
size_t IndexOf(const TMsgDlgButtons& buttons, TMsgDlgBtn button) {
  const auto it = std::find(buttons.begin(), buttons.end(), button);
  return it == buttons.end() ? 0 : static_cast<size_t>(it - buttons.begin());
}

// A length in dialog units as pixels: horizontal units are a quarter of
// the average character width, vertical ones an eighth of its height.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

// The spacing of the suite's home system's message dialogs, in dialog
// units, and what a caption needs beside its text inside a button.
constexpr int kHorzMargin = 8, kVertMargin = 8, kHorzSpacing = 10, kVertSpacing = 10;
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonSpacing = 4;
constexpr int kCaptionPadding = 8;
// The narrowest text area, for a screen too small to halve.
constexpr int kNarrowestText = 200;

}  // namespace

TMessageDialogModel MessageDialogModel(const TMessageDialogRequest& Request) {
  TMessageDialogModel model;
  model.Title = DialogTitle(Request.DlgType);
  model.Text = DialogText(Request.Msg);
  model.Icon = IconOf(Request.DlgType);
  // An empty list is replaced by OK alone, so the dialog can be answered and both indexes point at
  // a real button.
  const TMsgDlgButtons buttons = Request.Buttons.empty() ? TMsgDlgButtons{mbOK} : Request.Buttons;
  for (TMsgDlgBtn b : buttons) model.Buttons.push_back({ButtonCaption(b), ModalResultOf(b)});
  model.DefaultIndex = IndexOf(buttons, DefaultButton(buttons));
  model.EscapeIndex = IndexOf(buttons, EscapeButton(buttons));
  return model;
}

TModalResult MessageDialogAnswer(const TMessageDialogModel& Model, int CommandId) {
  if (Model.Buttons.empty()) return mrNone;
  // These two ids name a role, not a position, so they are settled through the stored indexes
  // before the id is read as a button number.
  if (CommandId == MessageDialogOkCommand) return Model.Buttons[Model.DefaultIndex].Result;
  if (CommandId == MessageDialogCancelCommand) return Model.Buttons[Model.EscapeIndex].Result;
  const int index = CommandId - MessageDialogFirstButtonId;
  // Ids below the first button id or past the last button belong to no button and give mrNone. The
  // sign is tested first, because a negative index would turn huge in the cast.
  if (index < 0 || static_cast<size_t>(index) >= Model.Buttons.size()) return mrNone;
  return Model.Buttons[static_cast<size_t>(index)].Result;
}

// Half the screen, but at least 200 pixels: 1920 gives 960, while 300 gives 200 instead of 150.
int MessageDialogTextWidth(int ScreenWidth) { return std::max(ScreenWidth / 2, kNarrowestText); }

TMessageDialogGeometry LayoutMessageDialog(const TMessageDialogMeasures& Measures) {
  const int charWidth = Measures.AverageCharWidth;
  const int charHeight = Measures.CharHeight;
  // Scale rounds to the nearest pixel: with an average character width of 6, the margin of 8 units
  // is (48 + 2) / 4 = 12 pixels.
  const int horzMargin = Scale(kHorzMargin, charWidth, 4);
  const int vertMargin = Scale(kVertMargin, charHeight, 8);
  const int horzSpacing = Scale(kHorzSpacing, charWidth, 4);
  const int vertSpacing = Scale(kVertSpacing, charHeight, 8);
  const int buttonHeight = Scale(kButtonHeight, charHeight, 8);
  const int buttonSpacing = Scale(kButtonSpacing, charWidth, 4);
  int buttonWidth = Scale(kButtonWidth, charWidth, 4);
  // The widest caption sets the width of all buttons. At character width 6 the base is 75 pixels;
  // a caption of 90 raises every button to 98.
  for (int width : Measures.CaptionWidths) buttonWidth = std::max(buttonWidth, width + kCaptionPadding);

  TMessageDialogGeometry geometry;
  const bool hasIcon = Measures.IconSize > 0;
  // Without an icon the text starts at the margin, and neither the icon's width nor the gap after
  // it is reserved.
  const int textLeft = horzMargin + (hasIcon ? Measures.IconSize + horzSpacing : 0);
  if (hasIcon) geometry.Icon = {horzMargin, vertMargin, Measures.IconSize, Measures.IconSize};
  geometry.Text = {textLeft, vertMargin, Measures.TextWidth, Measures.TextHeight};

  const int count = static_cast<int>(Measures.CaptionWidths.size());
  // Gaps lie only between buttons: three of 75 with gaps of 6 take 225 + 12 = 237. The max keeps
  // the gap count from going negative when there are no buttons.
  const int groupWidth = count * buttonWidth + std::max(count - 1, 0) * buttonSpacing;
  const int iconTextWidth = textLeft - horzMargin + Measures.TextWidth;
  const int iconTextHeight = std::max(Measures.TextHeight, Measures.IconSize);
  geometry.ClientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin;
  geometry.ClientHeight = vertMargin + iconTextHeight + vertSpacing + buttonHeight + vertMargin;

  const int buttonTop = vertMargin + iconTextHeight + vertSpacing;
  // Centres the group in the client width. A group of 237 that is wider than icon and text, with
  // margins of 12, gives a width of 261 and a start at 12.
  int left = (geometry.ClientWidth - groupWidth) / 2;
  for (int i = 0; i < count; ++i) {
    geometry.Buttons.push_back({left, buttonTop, buttonWidth, buttonHeight});
    left += buttonWidth + buttonSpacing;
  }
  return geometry;
}
