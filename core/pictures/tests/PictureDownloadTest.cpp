#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <thread>

#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/pictures/ImportPictures.h"
#include "core/pictures/PictureDownload.h"
#include "core/pictures/Pictures.h"

extern char** environ;

namespace rv {
namespace {

namespace fs = std::filesystem;

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// A local web server (python3 -m http.server on 127.0.0.1) serving a
// folder of pictures for the whole suite.
class WebPictures : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TempFolder>("rv_webpics_");
    dir_ = folder_->path();
    fs::create_directories(dir_ / "www");
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    ASSERT_TRUE(image.save(QString::fromStdString((dir_ / "www" / "bear.png").string()), "PNG"));
    std::ofstream(dir_ / "www" / "big.bin", std::ios::binary) << std::string(300000, 'x');
    port_ = FreePort();
    const std::string portText = std::to_string(port_);
    const std::string www = (dir_ / "www").string();
    const char* argv[] = {"python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                          "--directory", www.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawnp(&server_, "python3", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Accepts(port_)) << "the local web server did not start";
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    folder_.reset();
  }
  static std::string Url(const std::string& name) { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }

  static inline std::unique_ptr<test::TempFolder> folder_;
  static inline fs::path dir_;
  static inline int port_ = 0;
  static inline pid_t server_ = 0;
};

TEST_F(WebPictures, FetchesOnlyHttpWithinTheLimits) {
  TRVPictureDownloader downloader;
  std::string why;
  auto body = downloader.Fetch(Url("bear.png"), &why);
  ASSERT_TRUE(body) << why;
  EXPECT_EQ(*body, ReadWholeFile((dir_ / "www" / "bear.png").string()));

  EXPECT_FALSE(downloader.Fetch(Url("missing.png"), &why));
  EXPECT_NE(why.find("404"), std::string::npos) << why;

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
  EXPECT_FALSE(TRVPictureDownloader(off).Fetch(Url("bear.png"), &why));

  // Nothing listens on a fresh port: the connect fails within its time-out.
  TRVDownloadOptions quick;
  quick.ConnectTimeoutMs = 500;
  quick.TotalTimeoutMs = 1000;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TRVPictureDownloader(quick).Fetch("http://127.0.0.1:" + std::to_string(FreePort()) + "/x.png"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WebPictures, ImportStoresDownloadedAndLocalPicturesPacked) {
  fs::create_directories(dir_ / "feed" / "img");
  QImage local(50, 400, QImage::Format_RGB32);
  local.fill(Qt::green);
  ASSERT_TRUE(local.save(QString::fromStdString((dir_ / "feed" / "img" / "side.png").string()), "PNG"));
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
  feeder.Pictures = &pictures;
  TRVXmlFeedSubList none;
  TRVProductDataGrid grid;
  TMemoryStream s(xml);
  ASSERT_EQ(feeder.ImportProducts(s, none, none, grid, 0, 10, (dir_ / "feed").string() + "/"), 1);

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
  EXPECT_EQ(picture.Graphic.height(), 100);
  EXPECT_EQ(cell("Master_General", "PictureCaption_01"), "Side");
  for (const char* skipped : {"Picture_02", "Picture_03", "Picture_04", "Picture_05"})
    EXPECT_EQ(cell("Picture", skipped), "<missing>") << skipped;
  EXPECT_EQ(cell("Master_General", "PictureCaption_02"), "<missing>");
  fs::remove_all(dir_ / "feed");
}

}  // namespace
}  // namespace rv
