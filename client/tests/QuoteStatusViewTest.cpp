/*
 * Checks how a product's status is put before the user and how it is stored. FormStatusView turns
 * status, author, date, rights and the sheet's present lock into a text, a colour, a lock action
 * and the state of the status group. StatusDateText supplies the date that goes into that text,
 * and WithQuoteStatus packs a new quote status into the stored number. The last tests cover the
 * messages for a product whose status stands in the way of changes.
 */
#include "client/QuoteStatusView.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// The first four fields are what goes into FormStatusView, the rest what must come out. Lock is an
// action and not a state: Keep leaves the sheet as it is, so a locked status on a sheet already
// locked gives Keep.
struct TStatusCase {
  bool Enabled;
  std::uint8_t Status;
  int Rights;
  bool SheetLocked;
  const char* Text;
  TStatusColour Colour;
  TSheetLock Lock;
  bool GroupEnabled;
};

// Rights of 3 enable the status group here; 1, or 3 with the bit 8 added, disable it and turn what
// would be an Unlock into Keep.
TEST(QuoteStatusViewTest, EachStatusHasItsTextColourAndLock) {
  const TStatusCase cases[] = {
      {true, kStatusLocked, 3, false, "Locked by bob on 12/01/2026 10:00:00", TStatusColour::Red, TSheetLock::Lock, true},
      {true, kStatusLocked, 3, true, "Locked by bob on 12/01/2026 10:00:00", TStatusColour::Red, TSheetLock::Keep, true},
      {true, kStatusQuoted, 3, false, "Quoted by bob on 12/01/2026 10:00:00", TStatusColour::Blue, TSheetLock::Lock, true},
      {true, kStatusWorkInProgress, 3, true, "Work In Progress by bob on 12/01/2026 10:00:00", TStatusColour::Green,
       TSheetLock::Unlock, true},
      {true, kStatusNone, 3, true, "No Status", TStatusColour::Black, TSheetLock::Unlock, true},
      // An obsolete or read-only sheet is never unlocked by a status.
      {true, kStatusWorkInProgress, 3 | 8, true, "Work In Progress by bob on 12/01/2026 10:00:00",
       TStatusColour::Green, TSheetLock::Keep, false},
      {true, kStatusNone, 1, true, "No Status", TStatusColour::Black, TSheetLock::Keep, false},
      {false, kStatusLocked, 3, false, "No Status", TStatusColour::Unchanged, TSheetLock::Keep, false},
  };
  for (const TStatusCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TFormStatusView view = FormStatusView(c.Enabled, c.Status, "bob", "12/01/2026 10:00:00", c.Rights, c.SheetLocked);
    EXPECT_EQ(view.Text, c.Text);
    EXPECT_EQ(view.Colour, c.Colour);
    EXPECT_EQ(view.Lock, c.Lock);
    EXPECT_EQ(view.StatusGroupEnabled, c.GroupEnabled);
    // While the status is enabled the hint repeats the status text; otherwise it falls back to a
    // fixed wording.
    EXPECT_EQ(view.SetStatusHint, c.Enabled ? c.Text : "Set Product Status");
  }
}

// A product never revised has no date to show, not the calendar's first
// day, and one nobody is credited with names nobody.
TEST(QuoteStatusViewTest, AStatusWithoutADateShowsNoDate) {
  EXPECT_EQ(StatusDateText(0), "");
  EXPECT_NE(StatusDateText(46000.5), "");
  // An empty part takes its joining word along: no date drops " on ", no author drops " by ", so
  // no text ends in a dangling word.
  EXPECT_EQ(FormStatusView(true, kStatusWorkInProgress, "bob", StatusDateText(0), 3, false).Text,
            "Work In Progress by bob");
  EXPECT_EQ(FormStatusView(true, kStatusLocked, "bob", "", 3, false).Text, "Locked by bob");
  EXPECT_EQ(FormStatusView(true, kStatusWorkInProgress, "", "", 3, false).Text, "Work In Progress");
}

TEST(QuoteStatusViewTest, TheQuoteStatusKeepsTheProductStatus) {
  EXPECT_EQ(WithQuoteStatus(0x0100, kStatusLocked), 257);  // a closeout product locked
  // The low byte is replaced, not merged: or-ing 2 into 0x0203 would leave 0x0203, while the right
  // answer is 0x0202 with the product status 2 untouched in the high byte.
  EXPECT_EQ(WithQuoteStatus(0x0203, kStatusQuoted), 0x0202);
  EXPECT_EQ(WithQuoteStatus(0x0301, kStatusNone), 0x0300);
}

TEST(QuoteStatusViewTest, UnlockingAnotherUsersProductNamesTheOverride) {
  // The last argument is the user at work. The sentence about overriding appears when that user,
  // alice, is not the author bob, and is absent when both are bob.
  const std::string other = WorkInProgressQuestion("P1 : Kettle", kStatusLocked, "bob", "d", "alice");
  EXPECT_NE(other.find("This will override the Locked status set by bob."), std::string::npos);
  EXPECT_NE(other.find("<><fs8>In order to modify this product"), std::string::npos);
  const std::string own = WorkInProgressQuestion("P1 : Kettle", kStatusLocked, "bob", "d", "bob");
  EXPECT_EQ(own.find("override"), std::string::npos);
  EXPECT_EQ(own,
            "<Bfs9>P1 : Kettle<Bfs9>set to Locked status by bob on d<fs9><fs8>Locked status prevents any changes to "
            "the product information.<fs8>In order to modify this product, set the status to Work In Progress."
            "<fs9><Bfs9>Do you want to set the status to Work In Progress?");
  const std::string quoted = WorkInProgressQuestion("P1", kStatusQuoted, "bob", "d", "alice");
  EXPECT_NE(quoted.find("plan to submit a revised quote"), std::string::npos);
}

TEST(QuoteStatusViewTest, AnUpdateOfALockedProductIsRefusedNamingItsAuthor) {
  EXPECT_EQ(UpdateProhibitedText("P1 : Kettle", kStatusLocked, "bob", "12/01/2026 10:00:00"),
            "<Bfs8>P1 : Kettle<><fs9>was set to Locked status by bob on 12/01/2026 10:00:00<fs8><>You cannot update "
            "information for products with Locked status");
}

}  // namespace
}  // namespace rv
