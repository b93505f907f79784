/*
 * Exercises loading, packing, storing, resizing and rotating pictures against real files in a
 * temporary folder. The fixture builds a picture root with one database folder in it, and its
 * helpers supply images, PNG files and headers. Most packed texts are made by joining a header to
 * image bytes, then handed to the load or store functions, whose return codes, exceptions and
 * files on disk are compared. The last test needs no folder: it checks that decoded images are
 * shared while a memo object is alive.
 */
#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <QImage>
#include <filesystem>
#include <fstream>

#include "core/codec/Base64.h"
#include "core/pictures/Pictures.h"
#include "platform/text/PathGuard.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

class PictureFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Creating the inner folder creates "pics" as well, which later tests write into directly.
    fs::create_directories(root_ / "pics" / "Toys.PC5");
    // The trailing slash matters: the tests append file names straight to pics_.
    pics_ = (root_ / "pics").string() + "/";
  }

  static QImage Image(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    return image;
  }
  std::string SavePng(const fs::path& path, int w, int h) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // helper returns a string.
    EXPECT_TRUE(Image(w, h).save(QString::fromStdString(path.string()), "PNG"));
    return path.string();
  }
  static TRVPictureInfo Header(const std::string& relative) {
    TRVPictureInfo info;
    info.TableName = "Master_General";
    info.ModelNumber = "M1";
    info.FieldName = "MainPicture";
    info.RelativeName = relative;
    return info;
  }

  // Must stay declared before root_, which is initialised from it; members are built in
  // declaration order.
  test::TempFolder folder_{"rv_pictures_"};
  const fs::path root_ = folder_.path();
  std::string pics_;
};

TEST_F(PictureFolder, LoadsFilesAndAnswersMinusFourForNone) {
  TRVPicture picture;
  // A 3x3 image is put in first so that a load answering -4 can be seen to leave it alone.
  picture.Graphic = Image(3, 3);
  EXPECT_EQ(LoadPictureFile("", picture), -4);
  EXPECT_EQ(LoadPictureFile(pics_ + "missing.png", picture), -4);
  EXPECT_EQ(picture.Graphic.width(), 3);  // unchanged

  const std::string file = SavePng(root_ / "pics" / "a.png", 40, 20);
  TRVPictureInfo info;
  // A stale value is planted here: a plain file carries no header, so the load has to reset the
  // field.
  info.ModelNumber = "cleared";
  EXPECT_EQ(LoadPictureFile(file, picture, &info), 0);
  EXPECT_EQ(picture.Graphic.width(), 40);
  EXPECT_EQ(info.RelativeName, "a.png");
  EXPECT_EQ(info.ModelNumber, "");
  EXPECT_NE(info.FileTime.Value(), 0u);

  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // load reads it.
  std::ofstream(root_ / "bad.png") << "not a picture";
  EXPECT_THROW(LoadPictureFile((root_ / "bad.png").string(), picture), ERVPictureError);
}

TEST_F(PictureFolder, PackedPicturesLoadStoreAndStayInsideTheFolder) {
  // The bytes are PNG although the header names a .jpg, so the comparison after storing would show
  // any re-encoding.
  const std::string png = ReadWholeFile(SavePng(root_ / "src.png", 16, 8));
  const std::string packed = PackPicture(Header("Toys.PC5\\M1.jpg"), png);

  TRVPicture picture;
  TRVPictureInfo info;
  EXPECT_EQ(LoadPictureFromPackedData(packed, picture, &info), 0);
  EXPECT_EQ(picture.Graphic.height(), 8);
  EXPECT_EQ(info.ModelNumber, "M1");

  StorePackedPicture(packed, pics_, "Toys");
  EXPECT_EQ(ReadWholeFile(pics_ + "Toys.PC5/M1.jpg"), png);  // saved unchanged

  // A header alone: -3, and the JPEG form loads the file it names.
  const std::string headerOnly = PackPicture(Header("Toys.PC5\\M1.jpg"), "");
  EXPECT_EQ(LoadPictureFromPackedData(headerOnly, picture, nullptr), -3);
  std::string jpeg;
  // "toys" finds Toys.PC5, so the folder name is matched ignoring case. The answer stays -3 even
  // though the file was found; the output string is what tells the two outcomes apart.
  EXPECT_EQ(LoadJPEGFromPackedData(headerOnly, jpeg, pics_, "toys"), -3);
  ASSERT_FALSE(jpeg.empty());
  // FF D8 opens a JPEG stream. The stored M1.jpg holds PNG bytes, so the picture was converted on
  // the way out.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  StorePackedPicture(headerOnly, pics_, "Toys");  // nothing to write, no error

  // A name without its folder is a name in the folder the caller gives.
  std::string bare;
  EXPECT_EQ(LoadJPEGFromPackedData(PackPicture(Header("M1.jpg"), ""), bare, pics_, "Toys"), -3);
  EXPECT_FALSE(bare.empty());

  // Headers naming a file outside the database's own picture folder are
  // never followed, another database's folder included.
  fs::create_directories(root_ / "outside");
  SavePng(root_ / "outside" / "secret.png", 4, 4);
  fs::create_directories(fs::path(pics_) / "Other.PC5");
  // The bytes are kept so that the check after the loop can prove the refused stores did not
  // overwrite this file.
  const std::string other = ReadWholeFile(SavePng(fs::path(pics_) / "Other.PC5" / "x.jpg", 4, 4));
  // The cases cover climbing out with "..", an absolute path, a path that starts in the right
  // folder and then leaves it, another database's folder named directly or reached through "..",
  // and a subfolder of the database's own folder.
  for (const char* outside : {"..\\outside\\secret.png", "/etc/passwd", "Toys.PC5/../../outside/secret.png",
                              "Other.PC5\\x.jpg", "Toys.PC5\\..\\Other.PC5\\x.jpg", "Toys.PC5\\sub\\x.jpg"}) {
    std::string leaked;
    // Loading reports a refused name only by leaving the output empty, with the usual -3; storing
    // the same name raises.
    EXPECT_EQ(LoadJPEGFromPackedData(PackPicture(Header(outside), ""), leaked, pics_, "Toys"), -3);
    EXPECT_TRUE(leaked.empty()) << outside;
    EXPECT_THROW(StorePackedPicture(PackPicture(Header(outside), png), pics_, "Toys"), EPathRefused) << outside;
  }
  EXPECT_EQ(ReadWholeFile(pics_ + "Other.PC5/x.jpg"), other);
  // The refusal has to come before any folder is created, or "sub" would be left behind.
  EXPECT_FALSE(fs::exists(fs::path(pics_) / "Toys.PC5" / "sub"));
  // A folder named explicitly is reached: the shared pictures.
  StorePackedPicture(PackPicture(Header("Common Pictures.PC5\\C.jpg"), png), pics_, kCommonPicturesFolder);
  // No step of the test made this folder, so storing creates it when needed.
  EXPECT_EQ(ReadWholeFile(pics_ + "Common Pictures.PC5/C.jpg"), png);
  EXPECT_THROW(StorePackedPicture(Base64Encode("no header at all"), pics_, "Toys"), EPathRefused);

  // Two different failures: -5 when the text does not start with the expected mark, -2 when the
  // mark is there but nothing follows it. Undecodable image bytes behind a good header raise
  // instead.
  EXPECT_EQ(LoadPictureFromPackedData(Base64Encode("XXXX and more"), picture), -5);
  EXPECT_EQ(LoadPictureFromPackedData(Base64Encode("PNFO"), picture), -2);
  EXPECT_THROW(LoadPictureFromPackedData(PackPicture(Header("x.jpg"), "garbage"), picture), ERVPictureError);
}

TEST(Graphics, ShrinkLimitRotate) {
  // The tighter side sets the scale for both. For 400x300 in 100x100 the ratios are 0.25 and 0.33,
  // so 0.25 wins and the result is 100x75.
  struct Case {
    int w, h, maxW, maxH, wantW, wantH;
  } cases[] = {
      {100, 50, 200, 200, 100, 50},  // small enough: unchanged
      {400, 100, 200, 200, 200, 50},  // too wide
      {100, 400, 200, 200, 50, 200},  // too high
      {400, 300, 100, 100, 100, 75},
  };
  for (const auto& c : cases) {
    QImage image(c.w, c.h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ShrinkGraphic(image, c.maxW, c.maxH);
    EXPECT_EQ(image.width(), c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(image.height(), c.wantH) << c.w << "x" << c.h;
    QImage limited(c.w, c.h, QImage::Format_RGB32);
    LimitGraphicSize(limited, c.maxW, c.maxH);
    // Both functions have to agree on the final size for every case.
    EXPECT_EQ(limited.size(), image.size());
  }
  QImage image(10, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  // One marked corner of a 10x4 image is enough to tell the directions apart. Clockwise sends (x,
  // y) to (3 - y, x), so (0, 0) lands on (3, 0); counter-clockwise sends it to (y, 9 - x), which
  // is (0, 9).
  image.setPixel(0, 0, qRgb(255, 0, 0));  // top left
  QImage cw = image;
  RotateGraphic(cw, true);
  EXPECT_EQ(cw.width(), 4);
  EXPECT_EQ(cw.pixel(3, 0), qRgb(255, 0, 0));  // clockwise: top left goes top right
  QImage ccw = image;
  RotateGraphic(ccw, false);
  EXPECT_EQ(ccw.pixel(0, 9), qRgb(255, 0, 0));
  EXPECT_TRUE(IsMainPictureField(" mainpicture "));
  EXPECT_FALSE(IsMainPictureField("Picture_01"));
}

// A job holds a memo: the same picture bytes, under whatever header, are
// decoded once and come out as the very same image; a few are kept.
TEST(PictureDecodeMemo, SameBytesDecodedOnce) {
  const auto packed = [](const std::string& model, QRgb colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    TRVPictureInfo info;
    info.ModelNumber = model;
    return PackPicture(info, EncodeJPEG(image));
  };
  // Qt gives copies that share their data the same cacheKey, so equal keys mean the image was
  // reused and not merely decoded to equal pixels.
  const auto key = [](const std::string& text) {
    TRVPicture picture;
    TRVPictureInfo info;
    EXPECT_EQ(LoadPictureFromPackedData(text, picture, &info), 0);
    return picture.Graphic.cacheKey();
  };
  const std::string red1 = packed("M1", qRgb(200, 0, 0)), red2 = packed("M2", qRgb(200, 0, 0));
  EXPECT_NE(key(red1), key(red1)) << "without a memo every load decodes";
  {
    TPictureDecodeMemo memo;
    EXPECT_EQ(TPictureDecodeMemo::Current(), &memo);
    const long long first = key(red1);
    EXPECT_EQ(key(red1), first);
    EXPECT_EQ(key(red2), first) << "another header, the same image bytes";
    TRVPicture picture;
    TRVPictureInfo info;
    LoadPictureFromPackedData(red2, picture, &info);
    EXPECT_EQ(info.ModelNumber, "M2") << "each text keeps its own header";
    // Four more colours, green 40 to 160, are each a new picture, enough to push the first red one
    // out.
    for (int i = 1; i <= 4; ++i) key(packed("M1", qRgb(0, 40 * i, 0)));
    EXPECT_NE(key(red1), first) << "only the last few pictures are kept";
  }
  // The memo is current only for its scope; its destructor has to withdraw it.
  EXPECT_EQ(TPictureDecodeMemo::Current(), nullptr);
}

}  // namespace
}  // namespace rv
