/*
 * Tests the downloader and the XML import of pictures against a web server on the local machine.
 * The suite creates one folder and one server, which both tests share through static members. The
 * first test calls TRVPictureDownloader directly and checks what it fetches and refuses; the
 * second runs a whole product import and unpacks the resulting grid cells again.
 */
#include <gtest/gtest.h>

#include "testsupport/LocalWebServer.h"
#include "testsupport/TempFolder.h"

#include <QImage>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>

#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/pictures/ImportPictures.h"
#include "core/pictures/PictureDownload.h"
#include "core/pictures/Pictures.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// A local web server (python3 -m http.server on 127.0.0.1) serving a
// folder of pictures for the whole suite.
class WebPictures : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TempFolder>("rv_webpics_");
    dir_ = folder_->path();
    fs::create_directories(dir_ / "www");
    QImage image(300, 150, QImage::Format_RGB32);
    // At 300 x 150 the picture is twice as wide as high, so the import test can see that shrinking
    // goes by width and keeps the proportions.
    image.fill(qRgb(0, 128, 255));
    ASSERT_TRUE(image.save(QString::fromStdString((dir_ / "www" / "bear.png").string()), "PNG"));
    // 300000 bytes lie above the limits of 100000 and 200000 that the tests set, but below the
    // default of 20 MB.
    std::ofstream(dir_ / "www" / "big.bin", std::ios::binary) << std::string(300000, 'x');
    server_ = std::make_unique<test::LocalWebServer>((dir_ / "www").string(), "/dev/null");
    port_ = server_->Port();
  }
  static void TearDownTestSuite() {
    // The server goes first, because it serves files from the folder that is deleted next.
    server_.reset();
    folder_.reset();
  }
  static std::string Url(const std::string& name) { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }

  static inline std::unique_ptr<test::TempFolder> folder_;
  static inline fs::path dir_;
  static inline int port_ = 0;
  static inline std::unique_ptr<test::LocalWebServer> server_;
};

TEST_F(WebPictures, FetchesOnlyHttpWithinTheLimits) {
  TRVPictureDownloader downloader;
  std::string why;
  auto body = downloader.Fetch(Url("bear.png"), &why);
  // Stops the test here on failure, since the next check dereferences body.
  ASSERT_TRUE(body) << why;
  EXPECT_EQ(*body, ReadWholeFile((dir_ / "www" / "bear.png").string()));

  EXPECT_FALSE(downloader.Fetch(Url("missing.png"), &why));
  EXPECT_NE(why.find("404"), std::string::npos) << why;

  // The file exists and the port answers, so only the scheme check can be what refuses the first
  // three. These calls also pass no error text, which covers the null case.
  const std::string refused[] = {"file://" + (dir_ / "www" / "bear.png").string(),
                                 "ftp://127.0.0.1:" + std::to_string(port_) + "/bear.png",
                                 (dir_ / "www" / "bear.png").string(), "gopher://127.0.0.1/"};
  for (const auto& url : refused) EXPECT_FALSE(downloader.Fetch(url)) << url;

  TRVDownloadOptions small;
  small.MaxBytes = 100000;
  EXPECT_FALSE(TRVPictureDownloader(small).Fetch(Url("big.bin"), &why));
  EXPECT_NE(why.find("limit"), std::string::npos) << why;
  TRVDownloadOptions off;
  off.Enabled = false;
  // The same address was fetched above, so the switch alone makes the difference.
  EXPECT_FALSE(TRVPictureDownloader(off).Fetch(Url("bear.png"), &why));

  // Nothing listens on the port: the connect fails within its time-out.
  TRVDownloadOptions quick;
  quick.ConnectTimeoutMs = 500;
  quick.TotalTimeoutMs = 1000;
  const auto start = std::chrono::steady_clock::now();
  // Has to live until the fetch is over, as it supplies the port that refuses.
  const test::TRefusingLoopbackPort nobody;
  EXPECT_FALSE(TRVPictureDownloader(quick).Fetch("http://127.0.0.1:" + std::to_string(nobody.Port()) + "/x.png"));
  // Three seconds leave slack above the total time-out of one second, yet stay far below the
  // default of thirty.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WebPictures, ImportStoresDownloadedAndLocalPicturesPacked) {
  fs::create_directories(dir_ / "feed" / "img");
  // The opposite shape to bear.png: only the height exceeds the limit of 100, so this picture must
  // be shrunk by height.
  QImage local(50, 400, QImage::Format_RGB32);
  local.fill(Qt::green);
  ASSERT_TRUE(local.save(QString::fromStdString((dir_ / "feed" / "img" / "side.png").string()), "PNG"));
  // One product covers the cases in turn: a download without a Name, which lands in MainPicture, a
  // path relative to the feed folder, a missing page, a file address, an absolute path and a body
  // over the limit. The last four must be skipped without failing the import.
  const std::string xml =
      "<?xml version=\"1.0\"?><RVDatabase DBName=\"x\"><Product ModelNumber=\"M1\">"
      "<Picture>" + Url("bear.png") + "</Picture>"
      "<Picture Name=\"Picture_01\" Caption=\"Side\">img/side.png</Picture>"
      "<Picture Name=\"Picture_02\" Caption=\"Gone\">" + Url("missing.png") + "</Picture>"
      "<Picture Name=\"Picture_03\">file://" + (dir_ / "feed" / "img" / "side.png").string() + "</Picture>"
      "<Picture Name=\"Picture_04\">" + (dir_ / "feed" / "img" / "side.png").string() + "</Picture>"
      "<Picture Name=\"Picture_05\">" + Url("big.bin") + "</Picture>"
      "</Product></RVDatabase>";
  TRVDownloadOptions options;
  options.MaxBytes = 200000;
  TRVImportPictures pictures(100, options);
  TRVXmlFeeder feeder;
  // The feeder holds only a pointer, so pictures is declared before it and outlives it.
  feeder.Pictures = &pictures;
  TRVXmlFeedSubList none;
  TRVProductDataGrid grid;
  TMemoryStream s(xml);
  ASSERT_EQ(feeder.ImportProducts(s, none, none, grid, 0, 10, (dir_ / "feed").string() + "/"), 1);

  // Answers "<missing>" when the column does not exist, which tells a skipped picture from a cell
  // that is merely empty.
  const auto cell = [&](const char* table, const char* field) {
    const int col = grid.IndexOfColumn(table, field);
    return col < 0 ? std::string("<missing>") : grid.GetCell(col, 0);
  };
  TRVPicture picture;
  TRVPictureInfo info;
  ASSERT_EQ(LoadPictureFromPackedData(cell("Picture", "MainPicture"), picture, &info), 0);
  EXPECT_EQ(picture.Graphic.width(), 100);  // shrunk to the maximum resolution
  EXPECT_EQ(picture.Graphic.height(), 50);
  EXPECT_EQ(info.ModelNumber, "M1");
  EXPECT_EQ(info.FieldName, "MainPicture");
  ASSERT_EQ(LoadPictureFromPackedData(cell("Picture", "Picture_01"), picture, &info), 0);
  // The height goes from 400 to 100, a quarter, and the width of 50 shrinks along with it.
  EXPECT_EQ(picture.Graphic.height(), 100);
  EXPECT_EQ(cell("Master_General", "PictureCaption_01"), "Side");
  for (const char* skipped : {"Picture_02", "Picture_03", "Picture_04", "Picture_05"})
    EXPECT_EQ(cell("Picture", skipped), "<missing>") << skipped;
  // A skipped picture must not leave its caption "Gone" behind either.
  EXPECT_EQ(cell("Master_General", "PictureCaption_02"), "<missing>");
  // The folder belongs to the whole suite, so this test removes what it added.
  fs::remove_all(dir_ / "feed");
}

}  // namespace
}  // namespace rv
