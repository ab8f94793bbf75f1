// The Slovenian texts of the dialogs: the message dialogs of the program,
// Qt's own standard buttons, and the rules of ChangeResourceString.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "InstallerTestSupport.h"
#include "core/Exceptions.h"
#include "qt/DialogTextTranslator.h"

using namespace installertest;

namespace {

// Checks that the Qt message dialogs, Qt's own standard buttons and the resource strings behind
// them give the same Slovenian texts, and that a dialog returns the right answer whether a button
// is pressed or nobody is there. The resource strings are state shared by the tests, so the one
// that changes a caption localizes the texts again before it ends. Dialogs are inspected without
// being shown where possible; one test runs a real modal loop, and the last two replace the way
// dialogs are answered.
class DialogTextsTest : public ::testing::Test {
 protected:
  // Qt widgets need an application object to exist before they are created.
  void SetUp() override { TestApplication(); }
};

TEST_F(DialogTextsTest, MessageDialogsHaveSlovenianTitlesAndButtons) {
  struct Kind {
    TMsgDlgType type;
    const char* title;
    QMessageBox::Icon icon;
  };
  for (const Kind& k :
       {Kind{mtWarning, "Opozorilo", QMessageBox::Warning}, Kind{mtError, "Napaka", QMessageBox::Critical},
        Kind{mtInformation, "Sporočilo", QMessageBox::Information},
        Kind{mtConfirmation, "Potrditev", QMessageBox::Question}}) {
    auto dialog = CreateMessageDialog(u"text", k.type, {mbOK});
    EXPECT_EQ(dialog->windowTitle(), k.title);
    EXPECT_EQ(dialog->icon(), k.icon);
  }

  // All twelve buttons in one dialog, with the expected captions in request order, so a caption
  // attached to the wrong button shows as a mismatch.
  auto dialog = CreateMessageDialog(u"text", mtCustom,
                                    {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll,
                                     mbNoToAll, mbYesToAll, mbHelp, mbClose});
  EXPECT_EQ(Describe(*dialog).buttons,
            (std::vector<QString>{"&Da", "&Ne", "V redu", "Prekliči", "Prekini", "Ponovi", "Prezri", "&Vse",
                                  "N&e za v&se", "Da za v&se", "Pomoč", "Zapri"}));
}

TEST_F(DialogTextsTest, DefaultAndEscapeButtonsAnswerAsExpected) {
  struct Case {
    TMsgDlgButtons buttons;
    TModalResult defaultResult;
    TModalResult escapeResult;
  };
  // Retry with Abort has none of the preferred buttons, so the default falls to the first and
  // escape to the last. A lone OK serves as both.
  for (const Case& c :
       {Case{{mbYes, mbNo}, mrYes, mrNo}, Case{{mbOK}, mrOk, mrOk},
        Case{{mbYes, mbNo, mbCancel}, mrYes, mrCancel}, Case{{mbRetry, mbAbort}, mrRetry, mrAbort}}) {
    auto dialog = CreateMessageDialog(u"?", mtConfirmation, c.buttons);
    EXPECT_EQ(ModalResultOf(dialog->defaultButton()), c.defaultResult);
    EXPECT_EQ(ModalResultOf(dialog->escapeButton()), c.escapeResult);
  }
}

TEST_F(DialogTextsTest, TheModalDialogAnswersTheButtonPressed) {
  // Queued before MessageDlg because that call blocks: the timer fires once the dialog's own event
  // loop is running, and by then the box is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) {
      // The text includes the access key mark, so a caption without the ampersand would not match.
      if (b->text() == "&Ne") b->click();
    }
  });
  EXPECT_EQ(MessageDlg(u"Zaženi aplikacijo kot skrbnik?", mtConfirmation, {mbYes, mbNo}), mrNo);
}

TEST_F(DialogTextsTest, QtStandardButtonsReadTheSameTexts) {
  // Built directly with Qt's constructor and not through CreateMessageDialog, so these captions
  // have to come through Qt's translation.
  QMessageBox box(QMessageBox::Question, "t", "x",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll |
                      QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Open | QMessageBox::Close |
                      QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Help);
  const std::pair<QMessageBox::StandardButton, const char*> expected[] = {
      {QMessageBox::Yes, "&Da"},
      {QMessageBox::No, "&Ne"},
      {QMessageBox::YesToAll, "Da za v&se"},
      {QMessageBox::NoToAll, "N&e za v&se"},
      {QMessageBox::Ok, "V redu"},
      {QMessageBox::Cancel, "Prekliči"},
      {QMessageBox::Open, "Odpri"},
      {QMessageBox::Close, "Zapri"},
      {QMessageBox::Abort, "Prekini"},
      {QMessageBox::Retry, "Ponovi"},
      {QMessageBox::Ignore, "Prezri"},
      {QMessageBox::Help, "Pomoč"},
  };
  for (const auto& [button, text] : expected) EXPECT_EQ(box.button(button)->text(), text);

  // A button box on its own shows that the texts do not depend on QMessageBox.
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "V redu");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Prekliči");

  // The GNOME theme writes its own English texts.
  TDialogTextTranslator translator;
  // The translator is asked directly, so the check works under any desktop theme.
  EXPECT_EQ(translator.translate("QGnomeTheme", "&OK"), "V redu");
  EXPECT_EQ(translator.translate("QGnomeTheme", "&Close"), "Zapri");
  // A null string tells Qt that there is no translation, and it keeps its own text; an empty but
  // non-null string would blank it.
  EXPECT_TRUE(translator.translate("QLineEdit", "&Undo").isNull()) << "other texts stay Qt's";
}

TEST_F(DialogTextsTest, ChangeResourceStringRedirectsARecord) {
  // A null record is refused with false, while a null new value raises an assertion error, as the
  // next step shows.
  EXPECT_FALSE(ChangeResourceString(nullptr, u"x"));
  try {
    ChangeResourceString(&SMsgDlgYes, nullptr);
    // Reached only when the call above returns normally.
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and lets more text follow it.
    EXPECT_EQ(e.Message().rfind(u"ChangeResourceString: NewValue must be <> nil", 0), 0u) << e.what();
  }
  EXPECT_EQ(LoadResString(&SMsgDlgYes), u"&Da") << "a failed change changes nothing";

  ASSERT_TRUE(ChangeResourceString(&SMsgDlgYes, u"&Seveda"));
  // The dialog is created after the change, so its caption is the redirected one.
  EXPECT_EQ(Describe(*CreateMessageDialog(u"?", mtConfirmation, {mbYes})).buttons,
            std::vector<QString>{"&Seveda"});
  // Undoes the change for the tests that follow and shows that localizing again overwrites a
  // redirected record.
  LocalizeDialogTexts();
  EXPECT_EQ(LoadResString(&SMsgDlgYes), u"&Da");
}

// Without a handler nobody answers: each dialog gets the answer of its
// escape button, as if it were closed at once, so that no question about
// retrying waits for a user who is not there.
TEST_F(DialogTextsTest, WithoutAHandlerADialogIsAnsweredAsIfClosedAtOnce) {
  ScopedDialogHandler none(nullptr);
  // No is the answer that ends a retry loop; Yes would repeat the failing operation for ever with
  // nobody to stop it.
  EXPECT_EQ(RetryDlg(u"?", 1), mrNo);
  EXPECT_EQ(MessageDlg(u"!", mtError, {mbOK}), mrOk);
  // Cancel wins over No, as it does for the escape button of a shown dialog.
  EXPECT_EQ(MessageDlg(u"?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel);
}

TEST_F(DialogTextsTest, AnErrorIsShownWithTheErrorTitle) {
  RecordingDialogs dialogs;
  // A message ending in a letter gets a full stop, so "directory" is shown as "directory.", while
  // one that ends in "!" stays as it is.
  ShowException(
      std::make_exception_ptr(EOSError(u"Datoteke a ni možno kopirati!\n\nNo such file or directory")));
  ShowException(std::make_exception_ptr(EOSError(u"Mape ni možno kreirati!")));
  // A standard exception outside the program's own hierarchy is shown too, with the same full stop
  // added.
  ShowException(std::make_exception_ptr(std::runtime_error("plain")));
  // Stops the test here if a dialog is missing, since the lines below index the list.
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_EQ(dialogs.shown[0].title, "Napaka");
  EXPECT_EQ(dialogs.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs.shown[0].text, "Datoteke a ni možno kopirati!\n\nNo such file or directory.");
  EXPECT_EQ(dialogs.shown[0].buttons, std::vector<QString>{"V redu"});
  EXPECT_EQ(dialogs.shown[1].text, "Mape ni možno kreirati!");
  EXPECT_EQ(dialogs.shown[2].text, "plain.");
}

}  // namespace
