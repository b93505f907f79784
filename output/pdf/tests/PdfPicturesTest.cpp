// Pictures several pages show written once, as an image object each page
// draws, and contents streams deflated: read back by pdfimages, qpdf and
// pdftotext.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgText.h"
#include "core/pictures/Pictures.h"
#include "PdfTestFiles.h"

namespace rv {
namespace {

using test::Tool;

// The file after its information object, whose creation date is the
// clock's.
std::string AfterInfo(const std::string& path) {
  const std::string bytes = test::ReadFileBytes(path);
  return bytes.substr(bytes.find("endobj\r\n"));
}

// The pictures of the pattern's pages, a letter a picture ("AB" a page
// showing A and B, "." a page without any).  A letter's picture is a
// JPEG, made once; lower-case letters are images without JPEG bytes.
class PdfPictures : public ::testing::Test {
protected:
  std::unique_ptr<TNgGraphicsPage> Page(const std::string& letters) {
    std::vector<std::unique_ptr<TNgGraphicsObject>> objects;
    double left = 0.5;
    for (const char letter : letters) {
      if (letter == '.') continue;
      auto bitmap = std::make_unique<TNgBitmap>();
      bitmap->Picture = Picture(letter);
      bitmap->Left = left, bitmap->Top = 1, bitmap->Right = left + 2, bitmap->Bottom = 2;
      left += 2.5;
      objects.push_back(std::move(bitmap));
    }
    return test::PageOf(std::move(objects));
  }

  const TNgPicture& Picture(char letter) {
    auto it = pictures_.find(letter);
    if (it == pictures_.end()) {
      const QImage image = test::FilledImage(200, 120, qRgb(letter * 2 % 256, 90, 160));
      TNgPicture picture;
      if (std::isupper(static_cast<unsigned char>(letter))) picture.SetImage(image, EncodeJPEG(image));
      else picture.SetImage(image);
      it = pictures_.emplace(letter, picture).first;
    }
    return it->second;
  }

  std::string Write(const std::string& name, const std::vector<std::string>& pages, int window, bool compress = false) {
    return test::WritePdf(folder, name, [&](TPDFDocument& doc) {
      doc.PictureWindow = window;
      doc.CompressContents = compress;
      for (const std::string& letters : pages) {
        auto page = Page(letters);
        test::AddPageModelPage(doc, *page);
      }
    });
  }

  test::TempFolder folder{"output_pdf_pictures_"};
  std::map<char, TNgPicture> pictures_;
};

TEST_F(PdfPictures, APictureShownAgainWithinTheWindowIsOneObject) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    int window;
    std::string expected;  // per image drawn: "i" inline, a digit the same object
  } cases[] = {
      {"no window: inline", {"A", "A"}, 0, "ii"},
      {"shown once: inline", {"A", "."}, 2, "i"},
      {"again within the window", {"A", ".", "A", "A"}, 2, "111"},
      {"again after the window", {"A", ".", "A"}, 1, "ii"},
      {"twice on one page", {"AA"}, 1, "11"},
      {"one shared, one not", {"AB", ".", "A"}, 2, "1i1"},
      {"two shared", {"AB", "BA", "."}, 1, "1221"},
      {"an image without JPEG bytes", {"a", "a", "a"}, 1, "111"},
      {"forgotten, then shared anew", {"A", "A", ".", ".", "A", "A"}, 1, "1122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> objects = test::ImageObjects(Write("window.pdf", c.pages, c.window));
    ASSERT_EQ(objects.size(), c.expected.size());
    std::map<char, std::string> objectOf;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (c.expected[i] == 'i') {
        EXPECT_EQ(objects[i], "inline") << i;
        continue;
      }
      EXPECT_NE(objects[i], "inline") << i;
      const auto [known, added] = objectOf.emplace(c.expected[i], objects[i]);
      EXPECT_EQ(known->second, objects[i]) << i;
      for (const auto& [digit, object] : objectOf) {
        if (digit != c.expected[i]) {
          EXPECT_NE(object, objects[i]) << i;
        }
      }
    }
  }
}

TEST_F(PdfPictures, APictureWindowKeepsTheBytesOfPicturesShownOnce) {
  const std::string plain = AfterInfo(Write("plain.pdf", {"A", "B", "."}, 0));
  EXPECT_EQ(AfterInfo(Write("window.pdf", {"A", "B", "."}, 0)), plain) << "the same writer, the same bytes";
  // Held pages are written later, so only the layout differs: the same
  // inline images, the same text.
  const std::string held = Write("held.pdf", {"A", "B", "."}, 3);
  EXPECT_EQ(test::ImageObjects(held), (std::vector<std::string>{"inline", "inline"}));
  EXPECT_EQ(AfterInfo(held).size(), plain.size());
}

TEST_F(PdfPictures, DeflatedContentsReadAsPlainOnesAndAreWrittenAlike) {
  std::vector<std::string> pages;
  for (int i = 0; i < 40; ++i) pages.push_back(i % 3 == 0 ? "A" : ".");
  const auto withText = [&](const std::string& name, bool compress, int window = 3) {
    return test::WritePdf(folder, name, [&](TPDFDocument& doc) {
      doc.CompressContents = compress;
      doc.PictureWindow = window;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        auto page = Page(pages[i]);
        auto text = std::make_unique<TNgText>();
        text->Left = 1, text->Top = 5, text->Right = 7, text->Bottom = 6;
        text->SetCaption("Page " + std::to_string(i + 1) + " of the \xE9t\xE9 quote (A)");
        page->GetLayer(0).Add(std::move(text));
        test::AddPageModelPage(doc, *page);
      }
    });
  };
  const std::string plain = withText("plain.pdf", false), packed = withText("packed.pdf", true);
  const std::string packedBytes = test::ReadFileBytes(packed);
  EXPECT_EQ(Tool("pdftotext", packed, "-"), Tool("pdftotext", plain, "-"));
  EXPECT_EQ(test::ImageObjects(packed), test::ImageObjects(plain));
  const auto deflated = [](const std::string& bytes) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find("/Filter /FlateDecode"); at != std::string::npos;
         at = bytes.find("/Filter /FlateDecode", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(deflated(packedBytes), deflated(test::ReadFileBytes(plain)) + pages.size()) << "every page's stream";
  EXPECT_EQ(AfterInfo(withText("again.pdf", true)), AfterInfo(packed)) << "the worker does not change the layout";
  // What the pages show is in the font subsets either way: noted by the
  // conversion of pages that wait for their pictures, read from the lines
  // of the others.
  const std::regex tag("/BaseFont /([A-Z]{6})\\+Arial");
  std::smatch a, b;
  const std::string readBytes = test::ReadFileBytes(withText("read.pdf", false, 0));
  ASSERT_TRUE(std::regex_search(readBytes, a, tag));
  ASSERT_TRUE(std::regex_search(packedBytes, b, tag));
  EXPECT_EQ(a[1], b[1]);
  const std::string fonts = Tool("pdffonts", packed);
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\n[A-Z]{6}\\+Arial +TrueType +WinAnsi +yes +yes "))) << fonts;
}

}  // namespace
}  // namespace rv
