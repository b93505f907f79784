// Inline images: raw RGB below 20,001 pixels and JPEG from there, JPEG
// pictures passed through with the colour space their frame header gives,
// read back by pdfimages and pdftoppm.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>

#include "core/pictures/Pictures.h"
#include "core/pagemodel/Ascii85.h"
#include "core/pagemodel/NgBitmap.h"
#include "output/pdf/NorvGraphicsPdf.h"
#include "output/pdf/PdfImages.h"
#include "PdfTestFiles.h"

namespace rv {
namespace {

// The two Pdf helpers write a one-page file into the temporary folder and the tools read it back,
// so the checks see the finished PDF and not the writer's state. Both helpers put the picture's
// centre 2 inches from the left and top edges, the one spot Centre samples; moving a picture means
// moving that spot too.
class PdfImages : public ::testing::Test {
protected:
  test::TempFolder folder{"output_pdf_images_"};

  // One page with the picture 2 by 2 inches, its lower-left corner 1 inch
  // from the left and 8 from the bottom (2 from the top).
  std::string PdfOfImage(const std::string& name, const QImage& image) {
    return test::WritePdf(folder, name, [&](TPDFDocument& doc) {
      TPDFPage& page = doc.NewPage();
      TPDFContentsStream stream;
      // The rectangle is in inches from the lower-left corner. At 72 points an inch (1, 8, 3, 10)
      // becomes a 144 by 144 picture at 72, 576, the matrix the raw and JPEG test looks for.
      AddBitmapToContents(image, stream.Lines, PDFRect(1, 8, 3, 10), nullptr);
      // Drawn after the picture, so a damaged end of the inline image would also spoil this line.
      // The width has four decimals on purpose: it must come out as 612.123, cut and not rounded
      // to 612.124.
      AddLineToContents(stream, 0, 0, 612.1239, 792);
      page.Contents.push_back(doc.WriteContentsStream(stream));
    });
  }

  // A page whose bitmap object holds the picture file.
  std::string PdfOfPictureFile(const std::string& name, const std::string& pictureFile) {
    auto bitmap = std::make_unique<TNgBitmap>();
    bitmap->Picture.LoadFromFile(pictureFile);
    bitmap->Left = 1, bitmap->Top = 1, bitmap->Right = 3, bitmap->Bottom = 3;
    std::vector<std::unique_ptr<TNgGraphicsObject>> objects;
    objects.push_back(std::move(bitmap));
    auto page = test::PageOf(std::move(objects));
    return test::WritePdf(folder, name, [&](TPDFDocument& doc) { test::AddPageModelPage(doc, *page); });
  }

  // The colour pdftoppm renders at the centre of the picture, as r, g, b.
  std::array<int, 3> Centre(const std::string& pdf) {
    // The -1 values can't come from a picture, so they mark a reading that failed. The EXPECT
    // records the failure but lets the test go on to its own checks.
    std::array<int, 3> rgb{-1, -1, -1};
    EXPECT_EQ(std::sscanf(CentreColour(pdf).c_str(), "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]), 3);
    return rgb;
  }
  std::string CentreColour(const std::string& pdf) {
    const std::string ppm = folder / "page";
    // At 36 dots an inch the centre, 2 inches across and 2 down, is pixel (72, 72). With
    // -singlefile the output is page.ppm without a page number, the name the Python step opens;
    // the next call writes over it.
    test::Tool("pdftoppm -r 36 -singlefile", pdf, test::ShellQuote(ppm));
    const auto r = test::RunCommand("/usr/bin/python3 -c " +
                                    test::ShellQuote("import sys\nfrom PIL import Image\n"
                                                     "print('%d,%d,%d' % Image.open(sys.argv[1]).convert('RGB')"
                                                     ".getpixel((72, 72)))") +
                                    " " + test::ShellQuote(ppm + ".ppm"));
    EXPECT_EQ(r.exitCode, 0);
    return test::TrimLineBreaks(r.output);
  }
};

TEST_F(PdfImages, RawBelowTwentyThousandPixelsJpegFromThere) {
  struct Case {
    int width, height;
    // The name pdfimages lists: "image" for raw samples, "jpeg" for DCT data. 100 by 200 is
    // exactly 20,000 pixels and stays raw, 101 by 200 is 20,200 and becomes JPEG.
    const char* encoding;
  } cases[] = {{100, 200, "image"}, {101, 200, "jpeg"}};
  for (const auto& c : cases) {
    const std::string pdf = PdfOfImage(std::to_string(c.width) + ".pdf", test::FilledImage(c.width, c.height, qRgb(0, 0, 255)));
    const std::string list = test::Tool("pdfimages -list", pdf);
    const std::regex row("\\n +1 +0 +image +" + std::to_string(c.width) + " +" + std::to_string(c.height) +
                         " +rgb +3 +8 +" + c.encoding + " ");
    EXPECT_TRUE(std::regex_search(list, row)) << list;
    const auto rgb = Centre(pdf);
    // The limits leave room for JPEG's small colour errors, while red and blue swapped would fail
    // both.
    EXPECT_LE(rgb[0] + rgb[1], 4) << c.encoding;
    EXPECT_GE(rgb[2], 250) << c.encoding;
    const std::string bytes = test::ReadFileBytes(pdf);
    EXPECT_NE(bytes.find("144 0 0 144 72 576 cm\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0 0 m\r\n612.123 792 l\r\nS\r\n"), std::string::npos);
  }
}

TEST_F(PdfImages, JpegColourSpacesFromTheFrameHeader) {
  // PIL writes grey JPEGs with one component and CMYK ones with four,
  // stored inverted under an Adobe marker.
  const std::string grey = folder / "grey.jpg", cmyk = folder / "cmyk.jpg";
  const auto r = test::RunCommand(
      "/usr/bin/python3 -c " +
      test::ShellQuote("import sys\nfrom PIL import Image\n"
                       "Image.new('L', (200, 200), 100).save(sys.argv[1], quality=95)\n"
                       "Image.new('CMYK', (200, 200), (255, 0, 0, 0)).save(sys.argv[2], quality=95)\n") +
      " " + test::ShellQuote(grey) + " " + test::ShellQuote(cmyk) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;

  const std::string greyPdf = PdfOfPictureFile("grey.pdf", grey);
  EXPECT_TRUE(std::regex_search(test::Tool("pdfimages -list", greyPdf), std::regex("200 +200 +gray +1 +8 +jpeg")));
  for (int v : Centre(greyPdf)) EXPECT_NEAR(v, 100, 3);

  const std::string cmykPdf = PdfOfPictureFile("cmyk.pdf", cmyk);
  EXPECT_TRUE(std::regex_search(test::Tool("pdfimages -list", cmykPdf), std::regex("200 +200 +cmyk +4 +8 +jpeg")));
  // The Adobe marker means the samples are stored inverted, so the Decode array has to turn each
  // of the four components round. Without it the full cyan would show as its opposite.
  EXPECT_NE(test::ReadFileBytes(cmykPdf).find("/CS /CMYK\r\n/F [/A85 /DCT]\r\n/Decode [1 0 1 0 1 0 1 0]\r\nID"),
            std::string::npos);
  const auto [red, green, blue] = Centre(cmykPdf);
  // Wide limits, since the RGB value of pure cyan ink depends on the renderer's conversion.
  EXPECT_LT(red, 80);  // cyan, not its inverse
  EXPECT_GT(green, 120);
  EXPECT_GT(blue, 180);
}

TEST_F(PdfImages, JpegPicturePassesThroughUnchanged) {
  const std::string jpeg = EncodeJPEG(test::FilledImage(30, 20, qRgb(10, 200, 30)), 75);
  TNgBitmap bitmap;
  bitmap.Picture.LoadFromBytes(jpeg);
  ASSERT_EQ(bitmap.Picture.Format(), "JPEG");
  std::vector<std::string> lines;
  // The empty rectangle gives the all-zero matrix below. The last argument hands over the file's
  // own bytes, and the Ascii85 line must encode exactly those: encoding the decoded image again
  // would change them.
  AppendInlineImage(lines, {}, nullptr, bitmap.Picture.Image(), &bitmap.Picture.Data());
  EXPECT_EQ(lines, (std::vector<std::string>{"% Bitmap", "q", "0 0 0 0 0 0 cm", "BI", "/W 30", "/H 20", "/BPC 8",
                                             "/CS /RGB", "/F [/A85 /DCT]", "ID",
                                             Ascii85Encode(jpeg.data(), jpeg.size(), 80), "EI", "Q"}));
}

TEST(JpegInfo, MarkerLengthsChecked) {
  // Width and height differ so that reading them in the wrong order shows.
  const std::string good = EncodeJPEG(test::FilledImage(7, 5, qRgb(1, 2, 3)), 90);
  const auto info = ReadJpegInfo(good);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Width, 7);
  EXPECT_EQ(info->Height, 5);
  EXPECT_EQ(info->Components, 3);
  EXPECT_FALSE(info->Adobe);

  // The first marker after SOI is APP0 (JFIF) in Qt's files.
  ASSERT_EQ(static_cast<unsigned char>(good[3]), 0xE0u);
  std::string tooLong = good;
  // Bytes 4 and 5 are the APP0 length, high byte first. 0x7F there claims at least 32,512 bytes,
  // far more than this tiny file has.
  tooLong[4] = '\x7F';  // a length reaching past the end
  std::string tooShort = good;
  // A marker length counts its own two bytes, so 1 is below the least possible value of 2.
  tooShort[4] = 0, tooShort[5] = 1;
  // Besides the two bad lengths: no data, a start marker alone, a file cut at 30 bytes, another
  // format, and a start followed at once by the end with no frame header between.
  const std::string cases[] = {"", "\xFF\xD8", good.substr(0, 30), tooLong, tooShort, "GIF89a....", "\xFF\xD8\xFF\xD9"};
  for (const auto& c : cases) EXPECT_FALSE(ReadJpegInfo(c)) << c.size();
}

}  // namespace
}  // namespace rv
