/*
 * Checks a clickable URL label and the question that offers to shrink a large picture. The label
 * tests replace the environment's opener with a recording function, so no browser starts, and then
 * follow an address through SetURL, Click, the property table and the component text form. The
 * picture tests call static functions that compute the size text and apply an answer to a
 * preferences record.
 */
#include <gtest/gtest.h>

#include "core/xml/ComponentText.h"
#include "sheets/controls/PictureResizeQuestion.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVURLLabel.h"

namespace rv {
namespace {

TEST(URLLabelTest, OnlyWebAndMailAddressesReachTheOpener) {
  // The scheme is compared without regard to case. An address with nothing after the scheme, or
  // with a line break inside, is refused just like a foreign scheme.
  const std::pair<const char*, bool> cases[] = {
      {"http://example.com/a", true}, {"HTTPS://example.com", true}, {"mailto:sales@example.com", true},
      {"file:///etc/passwd", false},  {"javascript:alert(1)", false}, {"/usr/bin/xterm", false},
      {"http://", false},             {"ftp://example.com", false},   {"http://a\nb", false},
  };
  for (const auto& [url, opens] : cases) {
    SheetEnvironment env;
    std::vector<std::string> opened;
    env.OpenURL = [&](const std::string& u) { opened.push_back(u); };
    TNorvURLLabel label;
    label.SetEnvironment(env);
    int clicks = 0;
    label.OnClick = [&](TNorvURLLabel*) { ++clicks; };
    label.SetURL(url);
    EXPECT_EQ(label.Click(), opens) << url;
    EXPECT_EQ(opened.size(), opens ? 1u : 0u) << url;
    // OnClick runs for refused addresses too; just the opener is held back.
    EXPECT_EQ(clicks, 1);
  }
}

TEST(URLLabelTest, UrlSetsUnderlineAndCursor) {
  TNorvURLLabel label;
  // Starting with bold shows that the underline is added to and removed from the style without
  // disturbing the other flags.
  label.Font.Style = fsBold;
  // The address is trimmed first, so blanks alone count as no address and leave style and cursor
  // as they were.
  label.SetURL("   ");
  EXPECT_EQ(label.URL(), "");
  EXPECT_EQ(label.Font.Style, static_cast<std::uint32_t>(fsBold));
  EXPECT_EQ(label.Cursor, 0);
  label.SetURL("  https://example.com  ");
  EXPECT_EQ(label.URL(), "https://example.com");
  EXPECT_EQ(label.Font.Style, static_cast<std::uint32_t>(fsBold | fsUnderline));
  EXPECT_EQ(label.Cursor, -21);
  label.SetURL("");
  EXPECT_EQ(label.Font.Style, static_cast<std::uint32_t>(fsBold));
  EXPECT_EQ(label.Cursor, 0);
  SheetEnvironment env;
  int opened = 0;
  env.OpenURL = [&](const std::string&) { ++opened; };
  label.SetEnvironment(env);
  EXPECT_FALSE(label.Click());
  EXPECT_EQ(opened, 0);
}

TEST(URLLabelTest, RoundTripsThroughComponentText) {
  // Registration comes before reading, because the reader has to create the label from the class
  // name in the text.
  RegisterSheetControlClasses();
  TNorvURLLabel label;
  label.Name = "lblSite";
  label.Caption = "Our site";
  label.SetURL("https://example.com/x?a=1&b=2");
  const std::string text = ComponentToDFMText(label);
  auto read = ReadComponentText(text);
  auto* back = dynamic_cast<TNorvURLLabel*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->URL(), "https://example.com/x?a=1&b=2");
  EXPECT_EQ(back->Caption, "Our site");
  EXPECT_EQ(back->Cursor, -21);
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

// The published setters are the way scripts and loading change a label:
// each tells the view, which shows the new caption and underline.
TEST(URLLabelTest, PropertyWritesTellTheView) {
  TNorvURLLabel label;
  int repaints = 0;
  label.OnRepaint = [&repaints](TNorvURLLabel*) { ++repaints; };
  const TClassInfo& info = label.GetClassInfo();
  for (const char* name : {"Caption", "URL"}) {
    SCOPED_TRACE(name);
    const TPropInfo* prop = info.FindProperty(name);
    ASSERT_NE(prop, nullptr);
    const int before = repaints;
    // Goes through the property table as a script would, so the setter must run with its side
    // effects; a plain store would leave the repaint count unchanged.
    prop->SetStr(label, "https://example.com");
    EXPECT_EQ(repaints, before + 1);
  }
  EXPECT_EQ(label.Caption, "https://example.com");
  EXPECT_EQ(label.Cursor, -21);
}

TEST(PictureResizeQuestionTest, SizeTexts) {
  struct Case {
    int m, w, h;
    const char* text;
  };
  const Case cases[] = {
      {1200, 3000, 2000, "Current Size: 3000 x 2000 pixels\r\n    New Size: 1200 x 800 pixels"},
      {800, 800, 600, "Current Size: 800 x 600 pixels\r\n    New Size: 800 x 600 pixels (No Change)"},
      {1000, 600, 2500, "Current Size: 600 x 2500 pixels\r\n    New Size: 240 x 1000 pixels"},
      // 1000 / 1600 * 1001 = 625.625 -> 626; 0.5 halves go to even.
      {1000, 1600, 1001, "Current Size: 1600 x 1001 pixels\r\n    New Size: 1000 x 626 pixels"},
      {800, 1600, 1001, "Current Size: 1600 x 1001 pixels\r\n    New Size: 800 x 500 pixels"},
  };
  // The longer side is scaled to the maximum and the other follows: 600 x 2500 with 1000 gives
  // 1000 / 2500 * 600 = 240. A side equal to the maximum already fits. In the last row 800 / 1600
  // * 1001 = 500.5, which rounds to the even 500.
  for (const Case& c : cases) EXPECT_EQ(TPictureResizeQuestion::SizeText(c.m, c.w, c.h), c.text);
}

TEST(PictureResizeQuestionTest, AnswersChangeThePreferences) {
  EXPECT_EQ(TPictureResizeQuestion::MaxSizeIndexFor(1200), 2);
  // A maximum that isn't among the offered sizes falls back to index 0.
  EXPECT_EQ(TPictureResizeQuestion::MaxSizeIndexFor(1100), 0);
  struct Case {
    TPictureResizeQuestion::TAnswer answer;
    bool shrink;
    int maximum;
    TRVResizePicOption option;
  };
  const Case cases[] = {
      {TPictureResizeQuestion::raNo, false, 1200, rsAskResize},
      {TPictureResizeQuestion::raYes, true, 1600, rsAskResize},
      {TPictureResizeQuestion::raNever, false, 1200, rsNeverResize},
      {TPictureResizeQuestion::raAlways, true, 1600, rsAlwaysResize},
  };
  for (const Case& c : cases) {
    TPictureResizeChoice prefs{1200, rsAskResize};
    // Index 3 stands for 1600. Yes and Always store that size and return true, while No and Never
    // keep 1200. Just Never and Always change the option, so after Yes or No the question is asked
    // again.
    EXPECT_EQ(TPictureResizeQuestion::Answer(c.answer, 3, prefs), c.shrink);
    EXPECT_EQ(prefs.MaximumResolution, c.maximum);
    EXPECT_EQ(prefs.ResizePictures, c.option);
  }
}

}  // namespace
}  // namespace rv
