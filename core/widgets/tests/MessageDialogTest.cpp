/*
 * Drives the message dialog in two ways. Most tests call Prepare on a dialog that is not run, then
 * read its title, icon, labels and button positions. The others make the real modal call, and a
 * timer set beforehand acts as the user once the modal loop runs. The last test calls from a
 * second thread, where no dialog can be shown, and reads the trace output instead.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "core/widgets/BGRColor.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/FormattedLabel.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/MessageIcons.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// Captions and results go together by position. The tests start from these options and change only
// what they are about.
TMessageDlgOptions YesNo() {
  TMessageDlgOptions o;
  o.Msg = "<Bfs9>Delete the product?<><fs8>This cannot be undone.";
  o.Captions = {"Yes", "No"};
  o.Results = {mrYes, mrNo};
  o.Kind = mkConfirmation;
  return o;
}

// Runs the modal call and, once the dialog is up, does what the user does.
int RunWithUser(const std::function<int()>& call, const std::function<void(TdlgCustom&)>& user) {
  // Queued before the blocking call, so it fires inside the dialog's own event loop, when
  // activeModalWidget already returns the dialog. Started after call(), it would never get to
  // close it.
  QTimer::singleShot(0, [user] {
    auto* dialog = qobject_cast<TdlgCustom*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    user(*dialog);
  });
  return call();
}

// Only makes sure that the application exists before a test builds its dialog.
class MessageDialogTest : public ::testing::Test {
protected:
  void SetUp() override { test::App(); }
};

TEST_F(MessageDialogTest, CaptionAndIconByKind) {
  TdlgCustom dialog;
  // The second argument chooses the label: false shows the text as markup lines, true shows it as
  // HTML.
  dialog.Prepare(YesNo(), false);
  EXPECT_EQ(dialog.windowTitle(), "Confirmation");
  EXPECT_EQ(dialog.Icon()->pixmap().toImage(), MessageIcon(mkConfirmation).toImage());
  EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(236, 233, 216));
  test::SaveScreenshot(dialog, "message_dialog");

  TMessageDlgOptions odd = YesNo();
  // Not one of the known kinds: the title stays empty and the information icon is used.
  odd.Kind = 7;
  dialog.Prepare(odd, false);
  EXPECT_EQ(dialog.windowTitle(), "");
  EXPECT_EQ(dialog.Icon()->pixmap().toImage(), MessageIcon(mkInformation).toImage());

  // A caption of its own replaces the title derived from the kind.
  odd.Caption = "Products";
  dialog.Prepare(odd, false);
  EXPECT_EQ(dialog.windowTitle(), "Products");
  EXPECT_EQ(dialog.Buttons().size(), 2u);  // the buttons of the earlier showing are gone
}

TEST_F(MessageDialogTest, EveryKindHasItsOwnIcon) {
  QWidget strip;
  strip.resize(5 * 42, 42);
  std::vector<QImage> icons;
  // The kind also serves as the index into icons, so the kinds have to count up from 0 without
  // gaps. Each place on the strip is 42 wide: a 32 pixel icon with 5 on either side.
  for (int kind = mkError; kind <= mkConfirmation; ++kind) {
    auto* label = new QLabel(&strip);
    label->setPixmap(MessageIcon(static_cast<TMessageKind>(kind)));
    label->setGeometry(5 + kind * 42, 5, 32, 32);
    icons.push_back(label->pixmap().toImage());
    EXPECT_EQ(icons.back().size(), QSize(32, 32));
    for (int other = 0; other < kind; ++other) EXPECT_NE(icons[other], icons.back()) << kind;
  }
  test::SaveScreenshot(strip, "message_icons");
}

TEST_F(MessageDialogTest, SizeFollowsTextAndButtons) {
  TMessageDlgOptions o = YesNo();
  // Long enough that the text, and not the row of buttons, decides the width of the dialog.
  o.Msg = "<Bfs9>" + std::string(60, 'W');
  TdlgCustom dialog;
  dialog.Prepare(o, false);
  const TFormattedLabel* text = dialog.TextLabel();
  // The dialog is never shown, so isVisible would be false for both labels. isVisibleTo tells
  // which one would appear with it.
  EXPECT_TRUE(text->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.HtmlLabel()->isVisibleTo(&dialog));
  EXPECT_EQ(text->pos(), QPoint(70, 10));
  // The text starts at 70, to the right of the icon, and 20 are left free after it.
  EXPECT_EQ(dialog.width(), 70 + text->width() + 20);
  // 10 above the text and 45 below it for the buttons, but never less than 150 in all.
  EXPECT_EQ(dialog.height(), std::max(150, 10 + text->height() + 45));
  for (const TColorButton* b : dialog.Buttons()) {
    EXPECT_EQ(b->width(), 75);
    EXPECT_EQ(b->y(), dialog.height() - 35);
    EXPECT_EQ(b->Color(), QColor(236, 233, 216));
  }
  const auto& buttons = dialog.Buttons();
  EXPECT_EQ(buttons[1]->x() - buttons[0]->x(), 85);
  // Two buttons of 75 with a gap of 10 take 160, and the row is centred in the dialog.
  EXPECT_EQ(buttons[0]->x(), (dialog.width() - 160) / 2);
}

TEST_F(MessageDialogTest, WideCaptionsAndManyButtons) {
  TMessageDlgOptions o;
  o.Msg = "Short";
  // No results are set here, so the buttons get 0.
  o.Captions = {"OK", "Keep the existing product", "Cancel"};
  TdlgCustom dialog;
  dialog.Prepare(o, false);
  // The widest caption plus 10 sets the width of all the buttons, once that exceeds the usual 75.
  const int wide = QFontMetrics(dialog.font()).horizontalAdvance("Keep the existing product") + 10;
  ASSERT_GT(wide, 75);
  for (const TColorButton* b : dialog.Buttons()) EXPECT_EQ(b->width(), wide);
  // The short message leaves the width to the buttons: three of them, the two gaps of 10 and a
  // margin of 10 at each end.
  EXPECT_EQ(dialog.width(), 3 * (wide + 10) + 10);
  EXPECT_EQ(dialog.Buttons().front()->x(), 10);
  // QRect's right() is the last column inside the button, hence the extra 1.
  EXPECT_EQ(dialog.width() - dialog.Buttons().back()->geometry().right() - 1, 10);
  EXPECT_EQ(dialog.Buttons()[1]->ModalResult(), 0);  // beyond the results
  EXPECT_EQ(dialog.Buttons()[2]->ModalResult(), 0);

  // With short captions the buttons return to 75, so six of them need 6 * 85 + 10 = 520.
  o.Captions = {"Ab", "Cd", "Ef", "Gh", "Ij", "Kl"};
  dialog.Prepare(o, false);
  EXPECT_EQ(dialog.width(), 6 * 85 + 10);
}

TEST_F(MessageDialogTest, AnswersOfButtonsEnterAndClose) {
  EXPECT_EQ(RunWithUser([] { return CustomMessageDlg(YesNo()); },
                        [](TdlgCustom& d) { QTest::mouseClick(d.Buttons()[1], Qt::LeftButton); }),
            mrNo);
  // Return is sent to the dialog itself and answers with the first button.
  EXPECT_EQ(RunWithUser([] { return CustomMessageDlg(YesNo()); },
                        [](TdlgCustom& d) { QTest::keyClick(&d, Qt::Key_Return); }),
            mrYes);
  // Closing the window answers mrCancel, although neither button carries that result.
  EXPECT_EQ(RunWithUser([] { return CustomMessageDlg(YesNo()); }, [](TdlgCustom& d) { d.close(); }), mrCancel);
  // One result for three captions: the third button still closes the dialog, but its answer is 0.
  EXPECT_EQ(RunWithUser(
                [] { return CustomMessageDlg("Three", {"A", "B", "C"}, {mrOk}, mkInformation); },
                [](TdlgCustom& d) { QTest::mouseClick(d.Buttons()[2], Qt::LeftButton); }),
            0);
}

TEST_F(MessageDialogTest, EscapedOutsideTextShowsAsItStands) {
  TMessageDlgOptions o = YesNo();
  // The escaped "<fs40>" must neither start a line nor set a size, so the text remains one line at
  // 8 points.
  o.Msg = "<Bfs9>The server said:<fs8>" + EscapeMarkupText("<fs40>table <x> locked");
  TdlgCustom dialog;
  dialog.Prepare(o, false);
  ASSERT_EQ(dialog.TextLabel()->Lines().size(), 2u);
  EXPECT_EQ(MarkupDisplayText(dialog.TextLabel()->Lines()[1].Text), "<fs40>table <x> locked");
  EXPECT_EQ(dialog.TextLabel()->Lines()[1].PointSize, 8);
}

TEST_F(MessageDialogTest, AnErrorBoxShowsItsTextAsItStands) {
  std::string shown;
  // Preset to a format the box must not have, so that a callback that never ran cannot pass for
  // success.
  Qt::TextFormat format = Qt::AutoText;
  // Capturing the locals by reference works because ShowError does not return until the box has
  // been accepted.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = FromQString(box->text());
    format = box->textFormat();
    box->accept();
  });
  UserPrompts().ShowError(nullptr, "Refused: <b>no</b> <img src=\"x.png\">");
  EXPECT_EQ(shown, "Refused: <b>no</b> <img src=\"x.png\">");
  EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(MessageDialogTest, HtmlTextInCssPointSizes) {
  TMessageDlgOptions o = YesNo();
  // Only the name is escaped. The tags around it are meant as HTML, while "<2027>" has to show as
  // text.
  o.Msg = "<b>Delete</b> the database <i>" + EscapeHtmlText("Spring <2027>") +
          "</i> and every sheet saved in it? This cannot be undone.";
  o.HtmlWidth = 300;
  o.Caption = "Delete Database";
  TdlgCustom dialog;
  dialog.Prepare(o, true);
  const QLabel* html = dialog.HtmlLabel();
  EXPECT_TRUE(html->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.TextLabel()->isVisibleTo(&dialog));
  EXPECT_TRUE(html->text().contains("font-size:9pt"));
  EXPECT_TRUE(html->text().contains("font-family:'Liberation Sans'"));
  EXPECT_TRUE(html->text().contains("Spring &lt;2027&gt;"));
  // HtmlWidth fixes the label's width, and its height then follows from the wrapping.
  EXPECT_EQ(html->width(), 300);
  EXPECT_GT(html->height(), QFontMetrics(dialog.font()).height());  // wrapped onto several lines
  EXPECT_EQ(dialog.width(), 70 + 300 + 20);
  EXPECT_EQ(dialog.height(), std::max(150, 10 + html->height() + 45));
  test::SaveScreenshot(dialog, "message_dialog_html");
}

TEST_F(MessageDialogTest, FontFallsBackToArial) {
  TMessageDlgOptions o = YesNo();
  // A family that is not installed is replaced by Arial, which itself resolves to Liberation Sans
  // here.
  o.FontName = "Not Installed Anywhere";
  TdlgCustom dialog;
  dialog.Prepare(o, false);
  EXPECT_EQ(dialog.font().family(), "Liberation Sans");
  EXPECT_EQ(dialog.TextLabel()->font().family(), "Liberation Sans");
}

TEST_F(MessageDialogTest, WithoutTheGuiThreadTheMessageGoesToTheLog) {
  std::vector<std::string> lines;
  // Collects the trace lines as they are written. The list is declared first because the callback
  // refers to it for as long as the capture lives.
  TTraceCapture capture([&lines](std::string_view line) { lines.emplace_back(line); });
  int answer = -1;
  std::thread worker([&answer] { answer = CustomMessageDlg(YesNo()); });
  // The join has to come before the checks, since the worker writes both the answer and the lines.
  worker.join();
  EXPECT_EQ(answer, mrCancel);
  ASSERT_EQ(lines.size(), 1u);
  // The log gets plain text on a single line: the prefixes are gone and the line break has become
  // a space.
  EXPECT_EQ(lines[0], "Message (Confirmation): Delete the product? This cannot be undone.");
}

}  // namespace
}  // namespace rv
