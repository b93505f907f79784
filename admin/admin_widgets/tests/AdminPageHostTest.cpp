// The page area of the administration window: a page is made once per
// kind by its registered factory, a kind without one shows its title bar,
// and opening another kind leaves the page shown before.
#include <gtest/gtest.h>

#include <QAction>

#include "admin/admin_widgets/AdminPageHost.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Shows routes on a page stack and checks which page object comes back and what it was told. The
// stub window returns null where a pointer is allowed and throws for the port and the settings, so
// a page that reaches for either fails its test. The counting page records its construction,
// opening and leaving in two globals. SetUp clears them, because they outlive the fixture object
// that each test gets anew.
class TNoWindow : public TAdminWindowServices {
public:
  TRVClientPort& Port() override { throw std::logic_error("no port"); }
  TAdminSettings& Settings() override { throw std::logic_error("no settings"); }
  QWidget* Window() override { return nullptr; }
  QAction* Action(TAdminAction) override { return nullptr; }
  QMenu* Menu(TAdminMenu) override { return nullptr; }
  QTreeWidget* Tree() override { return nullptr; }
  const TAdminServerTraits& ServerTraits() override { return traits_; }
  TAdminDialogs& Dialogs() override { return dialogs_; }
  void RebuildTree() override {}
  void SetStatusText(int, const std::string&) override {}

private:
  TAdminDialogs dialogs_{nullptr};
  TAdminServerTraits traits_;
};

// Global because the registry creates the page from its type alone, which leaves no way to hand it
// a counter.
int made = 0;
std::vector<std::string> events;

class TCountingPage : public TAdminPageBase {
public:
  TCountingPage(TAdminWindowServices& window, QWidget* parent) : TAdminPageBase(window, TAdminPage::Task, parent) {
    ++made;
  }
  void Open(const TAdminRoute& route) override {
    // The base class puts the route's name in the title bar, which the test reads back as
    // "Import", so it must still be called.
    TAdminPageBase::Open(route);
    events.push_back("open " + route.Name);
  }
  void Leave() override { events.push_back("leave"); }
};

class AdminPageHostTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override {
    made = 0;
    events.clear();
    // Only the Task kind gets a factory; Log and Server are left without one so that the tests can
    // show what the stack does then.
    registry_.Add<TCountingPage>(TAdminPage::Task);
  }
  TNoWindow window_;
  TAdminPageRegistry registry_;
};

TEST_F(AdminPageHostTest, AKindsPageIsMadeOnceAndLeftForAnother) {
  TAdminPageStack stack(window_, registry_);
  TAdminPageBase& first = stack.Show({TAdminPage::Task, "Backup", "", true});
  // Same kind, other name: the existing page is opened again with the new route, with no second
  // construction.
  TAdminPageBase& again = stack.Show({TAdminPage::Task, "Import", "", true});
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(first.TitleBar()->Caption(), "Import");

  TAdminPageBase& log = stack.Show({TAdminPage::Log, "Server Log", "", true});
  EXPECT_EQ(stack.Current(), &log);
  EXPECT_EQ(log.Page(), TAdminPage::Log);
  EXPECT_EQ(log.TitleBar()->Caption(), "Server Log");
  // "leave" comes once, when the Log page replaces the Task page. Going from Backup to Import
  // stays on one page and leaves nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"open Backup", "open Import", "leave"}));
  // One page for Task and one for Log; the second Task route added none.
  EXPECT_EQ(stack.count(), 2);
}

TEST_F(AdminPageHostTest, TitleBarsShowWhiteArialOnTheGradient) {
  TAdminPageStack stack(window_, registry_);
  // The route has an empty name, so the caption expected below comes from the page kind.
  TAdminPageBase& page = stack.Show({TAdminPage::Server, "", "", true});
  EXPECT_EQ(page.TitleBar()->Caption(), "Server Info");
  EXPECT_EQ(page.TitleBar()->Color(), 0xD66F1Bu);
  EXPECT_EQ(page.TitleBar()->ColorEnd(), 0xFFC0A0u);
  EXPECT_EQ(page.TitleBar()->FontColor(), 0xFFFFFFu);
  // Qt returns -1 here for a font set in points, so this also checks that the size is given in
  // pixels.
  EXPECT_EQ(page.TitleBar()->font().pixelSize(), 13);
  EXPECT_EQ(page.TitleBar()->font().family(), "Arial");
}

}  // namespace
}  // namespace rv
