// The news tree and viewer: articles in date order, moving through them,
// deleting up to the last one (which closes the viewer), a missing file
// reported, and links: only http, https and mailto leave, after a yes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <fstream>

#include "testsupport/TempFolder.h"
#include "client/client_widgets/DlgNewsViewer.h"
#include "client/client_widgets/NewsTree.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Checks the news tree and its viewer against three article files that are written to a temporary
// folder before each test. The tree reads the folder once, and the viewer works on that same tree
// and folder, so a row number means the same article to both. The viewer's message box and link
// opener are replaced by recorders, so a test sees what would have been asked or opened without a
// dialog or browser appearing.
class NewsViewerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The files are written out of date order on purpose: spring (March 2024), winter (December
    // 2023), summer (June 2024). Rows 0, 1 and 2 must come out as winter, spring, summer, and the
    // tests rely on those numbers.
    Write("spring.htm", "<!--TITLE=Spring Prices-->\n<!--DATE=20240301-->\n<!--TIMEOUT=20300101-->\n"
                        "<html><body><h2>Spring Prices</h2><p>New rates for the spring season are in the "
                        "<a href=\"https://example.org/rates\">rate list</a>.</p>"
                        "<p><a href=\"file:///etc/passwd\">local file</a></p></body></html>\n");
    Write("winter.htm", "<!--TITLE=Winter Catalogue-->\n<!--DATE=20231201-->\n<!--NO_DELETE=TRUE-->\n"
                        "<html><body><p>The winter catalogue is out.</p></body></html>\n");
    // Without a TITLE line the article is listed under its file name less the extension, here
    // "summer".
    Write("summer.htm", "<!--DATE=20240601-->\n<html><body><p>Summer hours.</p></body></html>\n");
    // Loading has to follow the writes, since the tree takes its rows from the files present at
    // this moment.
    tree_.LoadFolder(dir_);
    viewer_.Message = [this](const TMessageDlgOptions& o) {
      messages_.push_back(o);
      // The answer is read when the question comes, so a test can change answer_ after the set-up.
      return answer_;
    };
    viewer_.OpenUrl = [this](const QUrl& url) {
      opened_.push_back(url.toString().toStdString());
      return true;
    };
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + name, std::ios::binary) << text; }

  test::TAppFirst app_;
  test::TempFolder folder_{"rvnewsview"};
  // The trailing slash is needed because Write joins the folder and file name directly.
  std::string dir_ = folder_.path() + "/";
  TRVNewsTree tree_;
  // Declared after tree_ and dir_ because it is built from both.
  TDlgNewsViewer viewer_{tree_, dir_};
  std::vector<TMessageDlgOptions> messages_;
  std::vector<std::string> opened_;
  int answer_ = mrYes;
};

TEST_F(NewsViewerTest, ArticlesAreReadInDateOrderWithTheirButtons) {
  ASSERT_EQ(tree_.Count(), 3);
  EXPECT_EQ(tree_.Article(0).Title, "Winter Catalogue");
  EXPECT_EQ(tree_.Article(1).Title, "Spring Prices");
  EXPECT_EQ(tree_.Article(2).Title, "summer");
  // ShowArticle without a row takes the clicked one, so this choice must come first.
  tree_.SetClicked(1);
  viewer_.show();
  viewer_.ShowArticle();
  EXPECT_TRUE(viewer_.TitlePanel()->text().endsWith(":  Spring Prices"));
  EXPECT_TRUE(viewer_.View()->toPlainText().contains("New rates"));
  EXPECT_TRUE(viewer_.PreviousButton()->isEnabled());
  EXPECT_TRUE(viewer_.NextButton()->isEnabled());
  test::SaveScreenshot(viewer_, "client_news_viewer");
  viewer_.Previous();
  EXPECT_EQ(viewer_.Current(), 0);
  EXPECT_FALSE(viewer_.DeleteButton()->isEnabled());  // NO_DELETE
  EXPECT_FALSE(viewer_.PreviousButton()->isEnabled());
  viewer_.Next();
  viewer_.Next();
  EXPECT_EQ(viewer_.Current(), 2);
  EXPECT_FALSE(viewer_.NextButton()->isEnabled());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(NewsViewerTest, DeletingShowsTheFollowingArticleAndTheLastClosesTheViewer) {
  std::vector<std::string> deleted;
  // The viewer leaves the removal to this callback. The file name is read before the row goes,
  // because afterwards the same number belongs to the next article.
  viewer_.OnDeleteArticle = [&](int row) {
    deleted.push_back(tree_.Article(row).FileName);
    tree_.RemoveArticle(row);
  };
  viewer_.show();
  viewer_.ShowArticle(1);
  // Removing spring at row 1 moves summer from row 2 to row 1, so the viewer goes on to summer
  // without its row changing.
  viewer_.DeleteArticle();
  EXPECT_TRUE(viewer_.isVisible());
  EXPECT_EQ(tree_.Article(viewer_.Current()).Title, "summer");
  // Now nothing follows row 1, so the viewer closes even though winter is still at row 0.
  viewer_.DeleteArticle();
  EXPECT_FALSE(viewer_.isVisible());
  EXPECT_EQ(deleted, (std::vector<std::string>{"spring.htm", "summer.htm"}));
  EXPECT_EQ(tree_.Count(), 1);
}

TEST_F(NewsViewerTest, AMissingArticleFileIsReported) {
  // The file goes after the tree was loaded, so row 2 still exists and only opening it fails.
  std::remove((dir_ + "summer.htm").c_str());
  viewer_.ShowArticle(2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "Missing News Article");
  EXPECT_NE(messages_[0].Msg.find("Could not find news article"), std::string::npos);
}

TEST_F(NewsViewerTest, OnlyWebAndMailLinksOpenAndOnlyAfterAYes) {
  const struct {
    const char* Url;
    bool Asks;
    bool Opens;
  } cases[] = {
      {"https://example.org/rates", true, true}, {"http://example.org/", true, true},
      {"mailto:sales@example.org", true, true},  {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},     {"smb://host/share", false, false},
  };
  for (const auto& c : cases) {
    messages_.clear();
    opened_.clear();
    viewer_.LinkClicked(QUrl(c.Url));
    SCOPED_TRACE(c.Url);
    // Both outcomes show exactly one message; its kind tells a question from a refusal.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Kind, c.Asks ? mkConfirmation : mkWarning);
    EXPECT_EQ(opened_.size(), c.Opens ? 1u : 0u);
  }
  // The same kind of link that opened above must stay closed after a No.
  answer_ = mrNo;
  opened_.clear();
  viewer_.LinkClicked(QUrl("https://example.org/"));
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace rv
