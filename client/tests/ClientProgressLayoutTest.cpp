// What the progress window shows, without widgets: the places of its
// controls per report, and the database lines of list mode.
#include <gtest/gtest.h>

#include "client/ClientProgressLayout.h"

namespace rv {
namespace {

TEST(ClientProgressLayoutTest, ThePlacesOfTitleBarAndButton) {
  struct TCase {
    std::uint8_t State;
    bool Title;
    TClientProgressLayout Expected;
  } cases[] = {
      // State 1 without a title: the smallest window, no button.
      {1, false, {false, false, 16, 44, 49}},
      {1, true, {true, false, 44, 44, 77}},
      {0, false, {false, true, 16, 44, 81}},
      {0, true, {true, true, 44, 72, 109}},
      {2, true, {true, true, 44, 72, 109}},
      {3, false, {false, true, 16, 44, 81}},
  };
  for (const TCase& c : cases) {
    TClientProgressLayout got = ClientProgressLayout(c.State, c.Title);
    if (!got.ShowButton) got.ButtonTop = c.Expected.ButtonTop;  // not shown, not placed
    EXPECT_EQ(got, c.Expected) << "state " << int(c.State) << " title " << c.Title;
  }
}

TEST(ClientProgressLayoutTest, DatabaseLinesArePaddedAndColouredByState) {
  struct TCase {
    const char* Line;
    const char* Text;
    TLineColour Colour;
    bool Bold;
  } cases[] = {
      // A 12-character name is followed by 18 blanks.
      {"Demo Product=1", "Demo Product                   - Comparing...", TLineColour::Navy, true},
      {"Demo=2", "Demo                           - DONE", TLineColour::Green, false},
      {"Demo=3", "Demo                           - Error!", TLineColour::Red, false},
      {"Demo=4", "Demo                           - Not Compared (Skipped)", TLineColour::Red, false},
      {"Demo=0", "Demo                           - Not Compared", TLineColour::Maroon, false},
      {"Demo=9", "Demo                           - Not Compared", TLineColour::Maroon, false},
      {"Demo=x", "Demo                           - Not Compared", TLineColour::Maroon, false},
      {"Demo", "Demo                           - Not Compared", TLineColour::Maroon, false},
      {"A name longer than thirty chars=2", "A name longer than thirty chars - DONE", TLineColour::Green, false},
  };
  for (const TCase& c : cases) {
    const TDatabaseLineLook look = DatabaseLineLook(c.Line);
    EXPECT_EQ(look.Text, c.Text) << c.Line;
    EXPECT_EQ(look.Colour, c.Colour) << c.Line;
    EXPECT_EQ(look.Bold, c.Bold) << c.Line;
  }
}

}  // namespace
}  // namespace rv
