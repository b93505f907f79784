/*
 * Checks a picture slot's view, its menu commands and the question asked before a large picture is
 * shrunk. The first fixture joins a slot, an environment with recorded prompts and a resize
 * service with a preset answer to a view; its tests run menu items by name, then look at the
 * slot's graphic, the prompts and the painted pixels. The second fixture runs the resize dialog
 * with RunModal replaced by a function that plays the user and returns, so no test waits for a
 * person. The last test joins the two halves, with a slot reaching the dialog through its service.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "sheets/sheets_widgets/PictureResizeDlg.h"
#include "sheets/sheets_widgets/RvcPictureView.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

std::string Hex(const QColor& c) { return c.name().toStdString(); }

// One flat colour throughout, so any pixel read inside the picture identifies it.
QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Lists every entry below the folder, subfolders included. A set makes two snapshots comparable,
// because the iterator's order is unspecified; only paths are compared, so a file rewritten in
// place would not show.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files.insert(entry.path().string());
  return files;
}

// A picture slot on screen whose questions are recorded and whose resize
// question answers as told.
class PictureViewTest : public ::testing::Test {
protected:
  struct TResizeAnswer : IPictureResizeService {
    bool Answer = false;
    int Asked = 0, Saved = 0;
    // Leaves the choice as it was passed, so the slot goes on with the maximum it offered. The
    // answer is no until a test sets it otherwise.
    bool Ask(int, int, TPictureResizeChoice&) override {
      ++Asked;
      return Answer;
    }
    void SavePreferences(const TPictureResizeChoice&) override { ++Saved; }
  };

  void SetUp() override {
    // The environment is completed before the slot receives it, so the slot gets the folder and
    // the resize service whether it keeps a copy or a reference.
    env = test::RecordingScreenEnvironment(prompts);
    env->PictureFolder = root.path();
    env->PictureResize = resize;
    std::filesystem::create_directories(root / "Temp");
    slot.SetEnvironment(*env);
    slot.Left = 5, slot.Top = 5, slot.Width = 120, slot.Height = 90;
    view = std::make_unique<TrvcPictureView>(slot, &window.Window);
    view->show();
  }
  // The menu's visible items, by name, as the view fills them.
  std::vector<std::string> VisibleItems() {
    // A new menu is filled on each call, so the names reflect the slot and the clipboard as they
    // are at that moment.
    QMenu menu;
    view->FillMenu(menu);
    std::vector<std::string> names;
    for (QAction* action : menu.actions())
      if (action->isVisible() && !action->isSeparator()) names.push_back(action->objectName().toStdString());
    return names;
  }

  test::TSheetAppFirst app;
  test::TActiveWindow window;
  test::TempFolder root{"rvpicture"};
  std::shared_ptr<test::TRecordingPrompts> prompts = std::make_shared<test::TRecordingPrompts>();
  std::shared_ptr<TResizeAnswer> resize = std::make_shared<TResizeAnswer>();
  std::shared_ptr<SheetEnvironment> env;
  TrvcPicture slot;
  // Owned here although the window is its parent. Being declared last, it is destroyed first and
  // takes itself off the window's children, so it is not deleted twice and does not outlive the
  // slot it refers to.
  std::unique_ptr<TrvcPictureView> view;
};

TEST_F(PictureViewTest, PastingHandsTheClipboardImageOverAndWritesNoFile) {
  // Taken after SetUp, so the Temp folder made there is in both snapshots and only what the paste
  // writes could differ.
  const auto before = FilesBelow(root.path());
  int changed = 0;
  slot.OnPictureChanged = [&](TrvcPicture*) { ++changed; };
  QApplication::clipboard()->setImage(Filled(40, 30, Qt::blue));
  EXPECT_NE(std::find(VisibleItems().begin(), VisibleItems().end(), "pupPaste"), VisibleItems().end());
  view->RunMenuItem("pupPaste");
  EXPECT_EQ(slot.GetGraphic().size(), QSize(40, 30));
  EXPECT_EQ(slot.GetPictureKind(), pkBitmap);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(FilesBelow(root.path()), before);
  // Centred in a slot of 120 x 90, the 40 x 30 picture covers about x 40 to 79 and y 30 to 59: the
  // point (60, 45) falls inside it and (2, 2) well outside.
  EXPECT_EQ(Hex(test::PixelAt(*view, QPoint(60, 45))), Hex(QColor(Qt::blue))) << "shown centred";
  EXPECT_EQ(Hex(test::PixelAt(*view, QPoint(2, 2))), Hex(QColor(Qt::white))) << "on the slot's colour";
  // Copy puts the picture back on the clipboard.
  QApplication::clipboard()->clear();
  // The clipboard was emptied just before, so an image of 40 x 30 on it can only come from this
  // command.
  view->RunMenuItem("pupCopy");
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
}

TEST_F(PictureViewTest, AFailedDeleteIsShownAndThePictureKept) {
  slot.SetGraphic(Filled(20, 20, Qt::red));
  // The handler fails after the user has agreed. Its message must reach the user as a second
  // prompt, after the confirmation, and the graphic must still be there.
  slot.OnDeletePicture = [](TrvcPicture*) { throw std::runtime_error("the database is read-only"); };
  prompts->Answers = {ModalResult::Yes};
  view->RunMenuItem("pupClear");
  ASSERT_EQ(prompts->Asked.size(), 2u);
  EXPECT_EQ(prompts->Asked[0].Text, "Are you sure you want to delete this picture?");
  EXPECT_NE(prompts->Asked[1].Text.find("the database is read-only"), std::string::npos);
  EXPECT_EQ(slot.GetGraphic().size(), QSize(20, 20));
}

TEST_F(PictureViewTest, UseMasterAnsweredYesFiresOnceAndHidingShowsThePaleSquare) {
  slot.SetGraphic(Filled(20, 20, Qt::red));
  int deleted = 0, useMaster = 0;
  slot.OnDeletePicture = [&](TrvcPicture*) { ++deleted; };
  slot.OnUseMasterPicture = [&](TrvcPicture*) { ++useMaster; };
  prompts->Answers = {ModalResult::Yes};
  // A single Yes covers the whole command: the delete handler and the master handler each run
  // once, and the slot ends up empty.
  view->RunMenuItem("pupUseMaster");
  EXPECT_EQ(prompts->Asked.at(0).Text, "Are you sure you want to use the master picture?");
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(useMaster, 1);
  EXPECT_EQ(slot.GetPictureKind(), pkEmpty);

  view->RunMenuItem("pupHideMaster");
  EXPECT_EQ(slot.GetGraphic().size(), QSize(8, 8));
  // The 8 x 8 square is centred as well, covering about x 56 to 63 and y 41 to 48, so the point
  // (60, 45) still hits it.
  EXPECT_EQ(Hex(test::PixelAt(*view, QPoint(60, 45))), Hex(test::Bgr(kSheetPictureColor)));
  // The picture's table and the sheet's main table are given the same name before the menu is
  // filled, as in the other tests that expect the type item.
  slot.GetPictureInfo().TableName = "SheetTable";
  slot.SheetMainTable = "SheetTable";
  QMenu menu;
  view->FillMenu(menu);
  QAction* type = menu.findChild<QAction*>("pupType");
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->isVisible());
  EXPECT_EQ(type->text(), "Master Picture Hidden");
}

TEST_F(PictureViewTest, LoadingGoesThroughTheFileDialogAndABadFileLeavesTheSlot) {
  const std::string good = root / "front.png";
  Filled(64, 48, Qt::green).save(QString::fromStdString(good));
  const std::string bad = root / "broken.jpg";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // view tries to load it.
  std::ofstream(bad) << "not a picture";
  std::string answer = good;
  std::vector<QWidget*> askedBy;
  // Takes the place of the file dialog. It holds answer by reference, so assigning a new path
  // below changes what the next pupChange is given; an empty answer means that the user cancelled.
  view->OnChooseFile = [&](QWidget* parent) {
    askedBy.push_back(parent);
    return answer;
  };
  view->RunMenuItem("pupChange");
  EXPECT_EQ(askedBy, std::vector<QWidget*>{view.get()});
  EXPECT_EQ(slot.GetGraphic().size(), QSize(64, 48));
  answer = bad;
  view->RunMenuItem("pupChange");
  EXPECT_EQ(slot.GetGraphic().size(), QSize(64, 48)) << "the slot as it was";
  // One prompt in all: the good file raised none, and the broken one raised the error.
  ASSERT_EQ(prompts->Asked.size(), 1u);
  EXPECT_EQ(prompts->Asked[0].Kind, TPromptKind::Error);
  answer.clear();
  view->RunMenuItem("pupChange");
  EXPECT_EQ(slot.GetGraphic().size(), QSize(64, 48)) << "cancelled";
  EXPECT_EQ(QString(TrvcPictureView::kOpenFilter).count(";;"), 4) << "five filters";
}

TEST_F(PictureViewTest, APressOpensTheModelsMenuAndRunsTheChoice) {
  QApplication::clipboard()->clear();  // nothing to paste
  slot.SetGraphic(Filled(2000, 1000, Qt::red));
  slot.SheetMainTable = "SheetTable";
  slot.GetPictureInfo().TableName = "SheetTable";
  int clicks = 0;
  slot.OnPictureClick = [&](TrvcPicture*) { ++clicks; };
  std::vector<std::string> shown;
  // Stands in for showing the menu: it notes the items a user could choose, in menu order, and
  // returns the name of the one to run.
  view->OnExecMenu = [&](QMenu& menu, const QPoint&) {
    for (QAction* action : menu.actions())
      if (action->isVisible() && action->isEnabled() && !action->isSeparator())
        shown.push_back(action->objectName().toStdString());
    return std::string("pupRotateLeft");
  };
  QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks, 1);
  // pupPaste is missing because the clipboard was cleared at the start.
  EXPECT_EQ(shown, (std::vector<std::string>{"pupChange", "pupUseMaster", "pupType", "pupSizeInfo", "pupResize",
                                             "pupRotateLeft", "pupRotateRight", "pupCopy"}));
  EXPECT_EQ(slot.GetGraphic().size(), QSize(1000, 2000)) << "rotated";
  // Resizing asks and shrinks on yes.
  resize->Answer = true;
  view->RunMenuItem("pupResize");
  // A count of one shows that neither setting the large picture nor rotating it had asked before.
  EXPECT_EQ(resize->Asked, 1);
  // The longer side goes from 2000 to 1200, and the width follows in proportion: 1000 * 1200 /
  // 2000 = 600.
  EXPECT_EQ(slot.GetGraphic().size(), QSize(600, 1200));
}

TEST_F(PictureViewTest, TheSlotWithItsMenu) {
  slot.SetGraphic(Filled(300, 200, QColor(200, 120, 40)));
  slot.SheetMainTable = "SheetTable";
  slot.GetPictureInfo().TableName = "SheetTable";
  window.Window.resize(360, 340);
  view->update();
  test::SaveScreenshot(window.Window, "picture-slot");
  QMenu menu(view.get());
  view->FillMenu(menu);
  // popup returns at once where exec would wait for a choice; the short wait after it runs the
  // event loop so that the menu gets painted before it is captured.
  menu.popup(view->mapToGlobal(QPoint(20, 20)));
  QTest::qWait(20);
  const QImage shot = test::SaveScreenshot(menu, "picture-slot-menu");
  EXPECT_GT(shot.height(), 100);
  menu.close();
}

// --- the resize question ------------------------------------------------------

class ResizeQuestionTest : public ::testing::Test {
protected:
  // Asks for a picture; before OK, the user picks the answer and maximum.
  bool Ask(int width, int height, TPictureResizeChoice& prefs, int answer, int maxIndex = -1) {
    // The function keeps references to this call's arguments, so a test that calls dialog.Ask
    // directly must set its own RunModal first.
    dialog.RunModal = [&](TdlgResizePic& d) {
      // Read before the list is touched, so shownSize is the text the dialog opened with.
      shownSize = d.SizeLabel().text().toStdString();
      // The default of -1 keeps the size the dialog selected by itself.
      if (maxIndex >= 0) d.MaxSizeList().setCurrentIndex(maxIndex);
      d.SelectAnswer(answer);
      return int(QDialog::Accepted);
    };
    return dialog.Ask(width, height, prefs);
  }
  test::TSheetAppFirst app;
  TdlgResizePic dialog;
  std::string shownSize;
};

TEST_F(ResizeQuestionTest, EachAnswerChangesItsPreferences) {
  struct Case {
    int Answer;
    int MaxIndex;
    bool Shrink;
    TPictureResizeChoice After;
  };
  // No changes neither preference. Yes stores the chosen maximum and goes on asking. Never stores
  // only the mode, so the maximum stays 1200 although item 4, which is 2000, was picked. Always
  // stores both, here 800 from item 0.
  const Case cases[] = {
      {TPictureResizeQuestion::raNo, 4, false, {1200, rsAskResize}},
      {TPictureResizeQuestion::raYes, 4, true, {2000, rsAskResize}},
      {TPictureResizeQuestion::raNever, 4, false, {1200, rsNeverResize}},
      {TPictureResizeQuestion::raAlways, 0, true, {800, rsAlwaysResize}},
  };
  for (const Case& c : cases) {
    // Fresh preferences for each case, so that one answer's changes don't carry over into the
    // next.
    TPictureResizeChoice prefs{1200, rsAskResize};
    EXPECT_EQ(Ask(3000, 2000, prefs, c.Answer, c.MaxIndex), c.Shrink) << c.Answer;
    EXPECT_EQ(prefs.MaximumResolution, c.After.MaximumResolution) << c.Answer;
    EXPECT_EQ(prefs.ResizePictures, c.After.ResizePictures) << c.Answer;
  }
}

TEST_F(ResizeQuestionTest, OpensOnThePreferredSizeAndShowsTheNewSize) {
  TPictureResizeChoice prefs{1200, rsAskResize};
  Ask(3000, 2000, prefs, TPictureResizeQuestion::raNo);
  // The longer side is cut from 3000 to 1200 and the other follows: 2000 * 1200 / 3000 = 800.
  EXPECT_EQ(shownSize, "Current Size: 3000 x 2000 pixels\n    New Size: 1200 x 800 pixels");
  EXPECT_EQ(dialog.MaxSizeList().currentText(), "1200");
  prefs.MaximumResolution = 1100;  // not in the list: the first item
  Ask(800, 600, prefs, TPictureResizeQuestion::raNo);
  EXPECT_EQ(dialog.MaxSizeList().currentText(), "800");
  // The maximum fell back to 800, which the longer side just meets, so the size stays as it is.
  EXPECT_EQ(shownSize, "Current Size: 800 x 600 pixels\n    New Size: 800 x 600 pixels (No Change)");
  dialog.MaxSizeList().setCurrentIndex(0);
  EXPECT_EQ(dialog.windowTitle(), "Resize Picture?");
  // Picks the second radio button found in the dialog, so this depends on the order of the
  // buttons.
  auto* yes = dialog.findChildren<QRadioButton*>().at(1);
  EXPECT_EQ(yes->text(), "Yes - Resize the picture");
}

TEST_F(ResizeQuestionTest, TheQuestion) {
  TPictureResizeChoice prefs{1200, rsAskResize};
  dialog.RunModal = [](TdlgResizePic& d) {
    // Shown without a modal loop, given a moment to paint, captured and hidden again. No answer is
    // selected here, so the result of Ask tells which one the dialog starts with.
    d.show();
    QTest::qWait(10);
    test::SaveScreenshot(d, "picture-resize-question");
    EXPECT_EQ(Hex(d.grab().toImage().pixelColor(3, 3)), Hex(test::Bgr(0x00D8E9EC)));
    d.hide();
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(dialog.Ask(2400, 1800, prefs)) << "Yes is chosen on opening";
}

TEST_F(ResizeQuestionTest, TheServiceSavesThroughTheClient) {
  TDialogPictureResizeService service(dialog);
  std::vector<int> saved;
  service.OnSave = [&](const TPictureResizeChoice& p) { saved.push_back(p.MaximumResolution); };
  dialog.RunModal = [](TdlgResizePic& d) {
    d.SelectAnswer(TPictureResizeQuestion::raYes);
    return int(QDialog::Accepted);
  };
  TrvcPicture slot;
  SheetEnvironment env;
  // The service lives on the stack, so the shared pointer gets a deleter that does nothing. It is
  // declared before slot and env and therefore outlives both.
  env.PictureResize = std::shared_ptr<IPictureResizeService>(&service, [](IPictureResizeService*) {});
  env.MaximumPictureResolution = 1600;
  slot.SetEnvironment(env);
  slot.SetGraphic(Filled(3200, 1600, Qt::red));
  // This call, not SetGraphic, is the step that stands for a finished load and leads to the
  // question.
  slot.PictureLoaded();
  // With a maximum of 1600, the 3200 x 1600 picture is halved. The maximum is saved once, although
  // the answer did not change it.
  EXPECT_EQ(slot.GetGraphic().size(), QSize(1600, 800));
  EXPECT_EQ(saved, std::vector<int>{1600});
}

}  // namespace
}  // namespace rv
