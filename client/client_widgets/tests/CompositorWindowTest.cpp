// The compositor window and the other windows the sheets' events open: three
// pictures arranged and created at MaxSize 2000; "Create Picture" off while
// the composition is empty; the delete icon of the last picture leaves a
// white control; a list entry dropped on the composition joins it; files
// that do not load are listed; the aspect bar arranges again.  Screenshots:
// the compositor with three pictures, the picture menu, the missing-data
// list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "client/SheetEventHandlers.h"
#include "client/client_widgets/CompositeImageView.h"
#include "client/client_widgets/FmCompositor.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/sheets_widgets/RvcPictureView.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Works the compositor through its own buttons, slider, menus and mouse events, then checks the
// arrangement, the button states and the painted pixels. The dialog keeps two collections: the
// list of offered pictures and the composition made from them, so emptying the composition leaves
// the list as it was. Pictures are painted in memory, except in the loading test, which needs real
// files in a temporary folder. The last test leaves the dialog alone and covers the picture menu
// and the path from a saved sheet to its missing-data list.
QImage Swatch(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::white, 6));
  painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
  return image;
}

class CompositorWindowTest : public ::testing::Test {
protected:
  // AddPicture() puts a picture in the list and AddAllPictures() then moves the whole list into
  // the composition. The pictures share one size, 400 by 300, so differences in the result come
  // from the arrangement.
  void AddThree() {
    const QColor colours[] = {QColor(190, 60, 50), QColor(40, 120, 190), QColor(60, 160, 80)};
    const char* names[] = {"Bear", "Cart", "Drum"};
    for (int i = 0; i < 3; ++i) dialog_.AddPicture(Swatch(400, 300, colours[i]), names[i]);
    dialog_.AddAllPictures();
  }
  void ShowDialog() {
    dialog_.show();
    // A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  }

  test::TAppFirst app_;
  test::TempFolder temp_{"rv_compositor_"};
  TfmCompositor dialog_{1200};
};

TEST_F(CompositorWindowTest, ThreePicturesAreArrangedAndCreatedAtMaxSize) {
  EXPECT_FALSE(dialog_.CreateButton()->isEnabled());
  EXPECT_EQ(dialog_.AspectBar()->value(), 133);
  EXPECT_EQ(dialog_.AspectBar()->minimum(), 50);
  EXPECT_EQ(dialog_.AspectBar()->maximum(), 200);
  AddThree();
  ShowDialog();
  EXPECT_TRUE(dialog_.CreateButton()->isEnabled());
  // 802 by 600 is a ratio of about 1.34, in line with the aspect bar's starting value of 133.
  EXPECT_EQ(dialog_.Composite().Bounds(), QSize(802, 600));
  test::SaveScreenshot(dialog_, "compositor-three-pictures");

  // Narrower: a row each.
  dialog_.AspectBar()->setValue(50);
  EXPECT_EQ(dialog_.Composite().RowCount(), 3);
  // Back to the first arrangement, because the size checked after the creation belongs to 133.
  dialog_.AspectBar()->setValue(133);

  QTest::mouseClick(dialog_.CreateButton(), Qt::LeftButton);
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  QImage created;
  // Neither side of 802 by 600 reaches the maximum size, so the picture is rendered without being
  // scaled down.
  ASSERT_TRUE(dialog_.Composite().RenderTo(created, TSheetEventHandlers::kCompositeMaxSize));
  EXPECT_EQ(created.size(), QSize(802, 600));
  EXPECT_EQ(created.pixelColor(0, 0), QColor(Qt::white));  // the gap
}

TEST_F(CompositorWindowTest, AnEmptyCompositionCannotBeCreatedAndItsLastDeleteLeavesWhite) {
  AddThree();
  ShowDialog();
  QMenu* popup = dialog_.CompositePopup();
  ASSERT_TRUE(popup->actions().at(0)->isEnabled());
  popup->actions().at(0)->trigger();  // Remove All Pictures
  EXPECT_FALSE(dialog_.CreateButton()->isEnabled());
  EXPECT_FALSE(dialog_.CompositePopup()->actions().at(0)->isEnabled());
  EXPECT_TRUE(dialog_.ListPopup()->actions().at(0)->isEnabled());  // Add All stays offered

  // One picture dropped from the list, then removed with its delete icon.
  QMimeData mime;
  // The events below hold just a pointer to this data, so it has to outlive both of them.
  mime.setData(TCompositeImageView::kPictureMime, "1");
  TCompositeImageView& view = *dialog_.CompositeView();
  // The enter event comes first, as in a real drag, where Qt delivers a drop only to a widget that
  // accepted the drag. sendEvent() handles the event before it returns, so the result can be
  // checked at once.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &drop);
  ASSERT_EQ(dialog_.Composite().Count(), 1);
  EXPECT_TRUE(dialog_.CreateButton()->isEnabled());
  // Paints immediately and not at the next turn of the event loop, so the scale and the icon's
  // place are read after the new arrangement has been drawn.
  view.repaint();
  const QRect box(QPoint(static_cast<int>(view.Scale()), 0), QSize(40, 40));
  // The pointer has to rest on the picture before the click: Hovered() then gives its index, 0,
  // and the delete icon belongs to the hovered picture.
  QTest::mouseMove(&view, box.center());
  ASSERT_EQ(view.Hovered(), 0);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.DeleteIconRect(0).center());
  EXPECT_EQ(dialog_.Composite().Count(), 0);
  EXPECT_FALSE(dialog_.CreateButton()->isEnabled());
  // Grabbing paints the view afresh; the centre and a point near the corner must both be white, so
  // no trace of the deleted picture is left.
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(CompositorWindowTest, FilesThatDoNotLoadAreListedAndTheOthersComeAsJpeg) {
  const std::string good = temp_.path() + "/Lamp.png";
  ASSERT_TRUE(Swatch(300, 200, Qt::darkCyan).save(QString::fromStdString(good), "PNG"));
  const std::string broken = temp_.path() + "/Broken.jpg";
  WriteFileAtomic(broken, "not a picture at all");
  // A bitmap header that claims no rows.
  const std::string flat = temp_.path() + "/Flat.bmp";
  QImage one(4, 1, QImage::Format_RGB32);
  one.fill(Qt::red);
  ASSERT_TRUE(one.save(QString::fromStdString(flat), "BMP"));
  std::string bytes;
  {
    std::ifstream in(flat, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The height is a four-byte field that starts 8 bytes into the info header, which follows the
  // 14-byte file header: 14 + 8 = 22. The rest of the file stays a valid bitmap.
  for (int i = 0; i < 4; ++i) bytes[22 + i] = 0;  // biHeight = 0
  WriteFileAtomic(flat, bytes);

  // Takes the place of the file window, so the click on the load button returns with the files
  // already handled.
  dialog_.OnChooseFiles = [&](QWidget*) { return std::vector<std::string>{good, broken, flat}; };
  QTest::mouseClick(dialog_.LoadButton(), Qt::LeftButton);
  // Failures are listed by file name without the folder, in the order in which they were chosen.
  EXPECT_EQ(dialog_.FailedFiles(), (std::vector<std::string>{"Broken.jpg", "Flat.bmp"}));
  // The dialog is never shown in this test, so isVisible() would be false in any case; isHidden()
  // tells whether the label itself was switched off.
  EXPECT_FALSE(dialog_.FailedLabel()->isHidden());
  EXPECT_NE(dialog_.FailedLabel()->text().indexOf("Flat.bmp"), -1);
  ASSERT_EQ(dialog_.ListedCount(), 1);
  EXPECT_EQ(dialog_.PictureList()->item(0)->text(), QStringLiteral("Lamp"));
  // A loaded file goes into the composition as well as the list, without a separate step.
  ASSERT_EQ(dialog_.Composite().Count(), 1);
  EXPECT_EQ(dialog_.Composite().Element(0).Graphic.size(), QSize(300, 200));
  dialog_.Clear();
  EXPECT_TRUE(dialog_.FailedFiles().empty());
  EXPECT_TRUE(dialog_.FailedLabel()->isHidden());
}

TEST_F(CompositorWindowTest, ThePictureMenuAndTheMissingDataListAsTheyShow) {
  TrvcPicture picture;  // the master sheet's slot
  picture.IsMasterPicture = true;
  picture.SetGraphic(Swatch(160, 120, QColor(40, 120, 190)));
  // The handlers are empty because the menu is only filled and shown; none of its entries is
  // triggered.
  picture.OnMakeComposite = [](TrvcPicture*) {};
  picture.OnMakeCompositeFromMasters = [](TrvcPicture*) {};
  picture.OnMakeCompositeFromAssortments = [](TrvcPicture*) {};
  picture.OnDeletePicture = [](TrvcPicture*) {};
  TrvcPictureView pictureView(picture);
  pictureView.resize(160, 120);
  QMenu menu;
  pictureView.FillMenu(menu);
  // popup() returns at once, where exec() would block until the menu closes and leave no chance
  // for the screenshot.
  menu.popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  test::SaveScreenshot(menu, "picture-menu");
  menu.close();

  TRVForm sheet;
  sheet.QuoteInfo().MainTable = "Master_General";
  TRVPage& general = sheet.AddPage("General");
  TRVPage& sizes = sheet.AddPage("Sizes");
  for (auto [page, field] : {std::pair{&general, "Price"}, {&general, "CasePack"}, {&sizes, "Supplier"}}) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    edit->Name = std::string("ed") + field;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable("Master_General");
    edit->RVLink().Required = true;
    page->AddControl(std::move(edit));
  }
  // The sheet goes through its saved form, so the Required marks must survive writing and loading
  // to be found below.
  TMemoryStream bytes(sheet.SaveToBytes(false));
  TRVForm loaded;
  loaded.LoadFromStream(bytes);
  loaded.SetEnabled(true);
  // Blanks the three required fields, which makes them count as missing when they are collected.
  for (const char* field : {"Price", "CasePack", "Supplier"}) loaded.GetLinks().SetData("", field, 0);
  loaded.CollectMissingRequired();
  // Three missing fields give six lines: two page headings, three page|field entries and an empty
  // line between the pages. Case Pack stands ahead of Price although Price was added first, and
  // the field name CasePack is split into words.
  const std::vector<std::string> lines = MissingDataLines(loaded);
  EXPECT_EQ(lines, (std::vector<std::string>{"General", "General|Case Pack", "General|Price", "", "Sizes",
                                             "Sizes|Supplier"}));
  TFrmFindResults sideBar(290);
  sideBar.resize(290, 360);
  sideBar.SetMissingInfo(lines);
  sideBar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sideBar));
  EXPECT_EQ(sideBar.MissingInfo()->count(), 6);
  test::SaveScreenshot(sideBar, "missing-data-list");
}

}  // namespace
}  // namespace rv
