/*
 * Checks the button row of run-time dialogs and the check list dialog built on it. Prepare sets up
 * a dialog from a request, and Collect writes the ticks back through the request's Checked and
 * Selected pointers, so the fixture's vectors must outlive the dialog. The last test goes through
 * a real modal run, with a timer playing the user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "core/widgets/CheckListDlg.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// The base class makes the application object, so it is there before a test creates its first
// dialog.
class CheckListButtonRow : public ::testing::Test, public test::TAppFirst {};

TEST_F(CheckListButtonRow, WidestCaptionSetsEveryWidthAndTheRightEdge) {
  struct Case {
    TAlignment align;
    std::vector<std::string> captions;
  } cases[] = {
      {taRightJustify, {"OK", "Cancel", "Apply the changes to every database"}},
      {taLeftJustify, {"Yes", "No", "Maybe"}},
      {taCenter, {"A", "Rather longer caption here", "B"}},
  };
  for (const Case& c : cases) {
    QDialog dialog;
    dialog.setFont(RunTimeDialogFont());
    dialog.resize(200, 150);
    TDialogButtonRow row;
    row.Captions = c.captions;
    // Two results for three buttons: the third case, a button without one, is wanted here.
    row.ModalResults = {1, 2};
    row.ButtonAlign = c.align;
    row.DefaultButton = 1;
    const std::vector<QPushButton*> buttons = CreateDialogButtons(dialog, row);
    // The expected widths hold only if this is the font the buttons were measured with, so it is
    // set before they are created.
    const QFontMetrics metrics(dialog.font());
    int widest = 0;
    for (const auto& s : c.captions) widest = std::max(widest, metrics.horizontalAdvance(ToQString(s)));
    // The widest caption gets 10 pixels extra, and no button is narrower than 75.
    const int width = std::max(75, widest + 10);
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(buttons[i]->width(), width) << c.captions[i];
      EXPECT_EQ(buttons[i]->y(), dialog.height() - 35);
      if (i > 0) {
        // QRect::right() is the last pixel inside. With x 10 and width 75 it is 84; a neighbour at
        // 95 gives 95 - 84 - 1 = 10.
        EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->geometry().right() - 1, 10);
      }
    }
    const int total = 3 * (width + 10) - 10;
    // Even at the least width of 75 the row takes 3 * 85 - 10 = 245, more than the 180 between the
    // margins. Each case therefore widens the dialog, to 265 at least, and all three alignments
    // start at 10.
    EXPECT_EQ(dialog.width(), 200 - 20 < total ? 3 * (width + 10) + 10 : 200);
    if (c.align == taRightJustify) {
      EXPECT_EQ(dialog.width() - (buttons[2]->geometry().right() + 1), 10);
    } else if (c.align == taLeftJustify) {
      EXPECT_EQ(buttons[0]->x(), 10);
    } else {
      EXPECT_EQ(buttons[0]->x(), (dialog.width() - total) / 2);
    }
    EXPECT_EQ(buttons[0]->property("modalResult").toInt(), 1);
    EXPECT_EQ(buttons[2]->property("modalResult").toInt(), 0);  // beyond the results: closes nothing
    EXPECT_TRUE(buttons[1]->isDefault());
  }
}

class CheckList : public ::testing::Test, public test::TAppFirst {
protected:
  TCheckListRequest Request() {
    TCheckListRequest r;
    r.Caption = "Databases";
    r.Question = "Which databases?";
    r.Items = {"Sales", "Stock", "Archive"};
    r.ItemIndex = 1;
    r.Buttons.Captions = {"OK", "Cancel"};
    r.Buttons.ModalResults = {1, 2};
    r.Checked = &checked;
    return r;
  }
  std::vector<bool> checked{true, false, true, true};  // one more than the items
  // An old entry, to show whether a call has written to the vector.
  std::vector<std::string> selected{"stale"};
};

TEST_F(CheckList, SizedToItemsAndFilledFromChecked) {
  TNorvCheckListDialog dialog;
  TCheckListRequest r = Request();
  r.MinHeight = 50;  // lower than the computed height: no change
  dialog.Prepare(r);
  QListWidget* list = dialog.List();
  EXPECT_EQ(list->height(), 3 * TNorvCheckListDialog::kItemHeight + 10);
  EXPECT_EQ(list->y(), dialog.Question()->geometry().bottom() + 1 + 8);
  // The 50 pixels under the list hold the button row.
  EXPECT_EQ(dialog.height(), list->geometry().bottom() + 1 + 50);
  EXPECT_EQ(list->width(), dialog.width() - 20);
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->currentRow(), 1);
  test::SaveScreenshot(dialog, "check_list_dialog");
}

TEST_F(CheckList, ResultsOnlyWithASelectedList) {
  // Both passes share checked. The pass without Selected goes first because it leaves the flags as
  // they were for the second.
  for (bool withSelected : {false, true}) {
    TNorvCheckListDialog dialog;
    TCheckListRequest r = Request();
    if (withSelected) r.Selected = &selected;
    dialog.Prepare(r);
    dialog.List()->item(0)->setCheckState(Qt::Unchecked);
    dialog.List()->item(1)->setCheckState(Qt::Checked);
    dialog.Collect(r);
    if (withSelected) {
      EXPECT_EQ(selected, (std::vector<std::string>{"Stock", "Archive"}));
      // "Archive" keeps its tick from the request. The result has one flag per item, so the
      // surplus fourth is gone.
      EXPECT_EQ(checked, (std::vector<bool>{false, true, true}));
    } else {
      EXPECT_EQ(selected, (std::vector<std::string>{"stale"}));
      // Without Selected even Checked stays untouched.
      EXPECT_EQ(checked, (std::vector<bool>{true, false, true, true}));
    }
  }
}

TEST_F(CheckList, ShownModallyAnswersTheButtonPressed) {
  TCheckListRequest r = Request();
  r.Selected = &selected;
  // ShowCheckListDialog blocks until the dialog closes, so the user's part is queued beforehand
  // and runs inside the modal loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TNorvCheckListDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->List()->item(1)->setCheckState(Qt::Checked);
    dialog->Buttons()[1]->click();
  });
  EXPECT_EQ(ShowCheckListDialog(r), 2);
  // The list is filled even though Cancel was pressed; a caller has to look at the returned value
  // first.
  EXPECT_EQ(selected, (std::vector<std::string>{"Sales", "Stock", "Archive"}));
}

}  // namespace
}  // namespace rv
