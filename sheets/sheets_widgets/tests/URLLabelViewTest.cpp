/*
 * Drives a URL label through its widget and checks what the user sees and what the environment's
 * opener is handed. The fixture fills in the label and points the opener at a recorder, so no
 * browser starts. Each test then changes the label, clicks the view where it needs to, and reads
 * the font, the cursor and the recorded addresses.
 */
#include "sheets/sheets_widgets/URLLabelView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "sheets/controls/RVURLLabel.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

class URLLabelViewTest : public ::testing::Test {
protected:
  // Built in this order and destroyed in reverse: the application must exist before the first
  // widget, and window_, declared last, goes first and takes its child views with it while label_
  // still lives.
  test::TSheetAppFirst app_;
  test::TValueEditFixture fx_;
  std::vector<std::string> opened_;
  TNorvURLLabel label_;
  test::TActiveWindow window_;

  URLLabelViewTest() {
    fx_.Env.OpenURL = [this](const std::string& url) { opened_.push_back(url); };
    label_.SetEnvironment(fx_.Env);
    label_.Name = "lblSite";
    label_.Left = 20;
    label_.Top = 20;
    label_.Width = 150;
    label_.Height = 16;
    label_.Caption = "Our web site";
  }

  TNorvURLLabelView& View() {
    auto* view = new TNorvURLLabelView(label_, &window_.Window);
    view->show();
    return *view;
  }

  static void Click(TNorvURLLabelView& view) {
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
  }
};

struct TAddressCase {
  const char* Address;
  bool Opens;
  // Apart from Opens because a refused address can still look like a link: the file address is
  // underlined but opens nothing, while three spaces count as no address.
  bool Underlined;
};

// Only the model's Click() hands an address over, and only web and mail
// addresses; local files, scripts and programs never reach the opener.
TEST_F(URLLabelViewTest, OnlyAllowedAddressesReachTheOpenerOnce) {
  const TAddressCase cases[] = {
      {"https://example.com/catalogue", true, true},
      {"http://example.com", true, true},
      {"mailto:buyer@example.com", true, true},
      {"file:///etc/passwd", false, true},
      {"javascript:alert(1)", false, true},
      {"/usr/bin/xterm", false, true},
      {"C:\\Windows\\notepad.exe", false, true},
      {"   ", false, false},
  };
  TNorvURLLabelView& view = View();
  for (const TAddressCase& c : cases) {
    SCOPED_TRACE(c.Address);
    opened_.clear();
    label_.SetURL(c.Address);
    EXPECT_EQ(view.font().underline(), c.Underlined);
    EXPECT_EQ(view.cursor().shape(), c.Underlined ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Click(view);
    // Comparing the whole list checks the exact text and also that one click opens once, not
    // twice.
    EXPECT_EQ(opened_, c.Opens ? std::vector<std::string>{c.Address} : std::vector<std::string>{});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(URLLabelViewTest, TheWaitCursorShowsWhileOpeningAndGoesWhenTheOpenerThrows) {
  bool waiting = false;
  // Replaced after SetEnvironment, so the click has to go through fx_.Env itself, not an earlier
  // copy. The cursor is sampled in here because it is gone once Click returns.
  fx_.Env.OpenURL = [&waiting](const std::string&) {
    waiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    throw std::runtime_error("no browser");
  };
  label_.SetURL("https://example.com");
  TNorvURLLabelView& view = View();
  Click(view);
  EXPECT_TRUE(waiting);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The failure is told, once.
  EXPECT_EQ(fx_.Prompts->Asked.size(), 1u);
}

// A new URL or caption shows at once, without the page asking.
TEST_F(URLLabelViewTest, ViewFollowsTheURLAndTheCaption) {
  TNorvURLLabelView& view = View();
  EXPECT_FALSE(view.font().underline());
  label_.SetURL("https://example.com");
  EXPECT_TRUE(view.font().underline());
  label_.SetCaption("Catalogue");
  EXPECT_EQ(view.Caption(), "Catalogue");
  label_.SetURL("");
  EXPECT_FALSE(view.font().underline());
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace rv
