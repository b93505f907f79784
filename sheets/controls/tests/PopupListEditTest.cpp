/*
 * Drives popup list edits through the calls a sheet makes and checks that the option lines, the
 * menu built from them and the value in the link stay in step. Option lines go in through
 * SetOptionList, come back out as the nested menu, and ChoiceClick takes one item of that menu and
 * writes its value to the link, from which the shown text follows. The unit edits are the same
 * control with their options in place from the start and keys that pick a unit, while the product
 * edit fetches its options when clicked. Values reach an edit either as a fill through the link or
 * as user input, and the two are treated differently when the value is no option.
 */
#include "sheets/controls/RVPopupListEdits.h"

#include <gtest/gtest.h>

#include <random>

#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;
using Lines = std::vector<std::string>;

// Descends one menu level per caption. For {"More", "Deep"} it matches "More" at depth 0, and as 1
// is not yet the path's size it searches that item's children for "Deep". The path must not be
// empty, since path[at] is read at once. The first matching caption is final, so a duplicate
// further down the level is not tried. The result points into the menu passed in and lasts only as
// long as that menu is not rebuilt.
const TRvcMenuItem* FindItem(const std::vector<TRvcMenuItem>& menu, const Lines& path, std::size_t at = 0) {
  for (const TRvcMenuItem& item : menu)
    if (item.Caption == path[at]) return at + 1 == path.size() ? &item : FindItem(item.Items, path, at + 1);
  return nullptr;
}

// Reads one level only; a submenu is checked by passing its own Items.
Lines Captions(const std::vector<TRvcMenuItem>& menu) {
  Lines out;
  for (const TRvcMenuItem& item : menu) out.push_back(item.Caption);
  return out;
}

// One click on a new edit. Stored and shown values are separate expectations because a caption may
// be displayed for a value that differs from it.
struct ChoiceCase {
  const char* name;
  Lines options;
  bool showFullText;
  bool allowTyping;
  Lines path;  // captions from the top of the menu to the item chosen
  // Not empty where the outcome depends on it: "R" has to vanish on a clear, and "Plain" has to
  // survive a click on a submenu's caption.
  const char* before;  // the value stored before the choice
  const char* expectStored;
  const char* expectShown;
};

TEST(PopupListEditTest, ChoicesStoreAndShowValues) {
  // The part before "=" is the caption and the part after it is stored; a line without "=" serves
  // as both.
  const Lines colours = {"Red=R", "Blue=B"};
  // The two marker lines become no items themselves. "More" stands right before SUBMENU_START,
  // which makes it the parent of "Deep".
  const Lines nested = {"Plain", "More", "SUBMENU_START", "Deep=D", "SUBMENU_END", "<Clear>"};
  // The first two rows differ only in showFullText: both store "B", but the text goes from "B" to
  // "Blue".
  const ChoiceCase cases[] = {
      {"caption and value", colours, false, false, {"Blue"}, "", "B", "B"},
      {"full text", colours, true, false, {"Blue"}, "", "B", "Blue"},
      {"plain line", {"Green", "Red=R"}, false, false, {"Green"}, "", "Green", "Green"},
      {"clear", {"<Clear>", "Red=R"}, false, false, {"<Clear>"}, "R", "", ""},
      {"type custom value", {"<Type Custom Value>", "Red=R"}, false, true, {"<Type Custom Value>"}, "R", "", ""},
      {"submenu item", nested, false, false, {"More", "Deep"}, "", "D", "D"},
      {"submenu caption does nothing", nested, false, false, {"More"}, "Plain", "Plain", "Plain"},
      {"ampersand kept", {"Salt & Pepper=S&P"}, true, false, {"Salt & Pepper"}, "", "S&P", "Salt & Pepper"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TValueEditFixture f;
    TRvcPopupListEdit edit;
    f.Wire(edit);
    edit.SetOptionList(c.options);
    edit.ShowFullText = c.showFullText;
    edit.AllowTyping = c.allowTyping;
    edit.RVLink().SetData(c.before);
    const TRvcMenuItem* item = FindItem(edit.ChoiceMenu(), c.path);
    // ASSERT rather than EXPECT, because the next statement dereferences the item. A caption that
    // is not found therefore ends the whole test, not just this case.
    ASSERT_NE(item, nullptr);
    edit.ChoiceClick(*item);
    EXPECT_EQ(edit.RVLink().GetDataString(), c.expectStored);
    EXPECT_EQ(edit.Text(), c.expectShown);
  }
}

// Nesting comes from the markers, and order from the option lines until a rebuild after sorting is
// switched on.
TEST(PopupListEditTest, MenusFollowSubmenuMarkersAndSorting) {
  TRvcPopupListEdit edit;
  edit.SetOptionList({"pear", "Apple=A", "More", "SUBMENU_START", "zeta", "Beta", "SUBMENU_END", "banana"});
  EXPECT_EQ(Captions(edit.ChoiceMenu()), (Lines{"pear", "Apple", "More", "banana"}));
  ASSERT_EQ(edit.ChoiceMenu()[2].Items.size(), 2u);
  EXPECT_EQ(Captions(edit.ChoiceMenu()[2].Items), (Lines{"zeta", "Beta"}));
  // The number is the line's index in the option list with the marker lines counted: pear 0, Apple
  // 1, More 2, SUBMENU_START 3, zeta 4, Beta 5. Name and Tag carry the same index.
  EXPECT_EQ(edit.ChoiceMenu()[2].Items[1].Name, "puiPop5");
  EXPECT_EQ(edit.ChoiceMenu()[2].Items[1].Tag, 5);
  edit.SetSortMenus(true);
  EXPECT_EQ(Captions(edit.ChoiceMenu()), (Lines{"pear", "Apple", "More", "banana"}));  // counts at the next rebuild
  edit.BuildChoiceMenu();
  // Case is ignored in the order: by plain character codes "More" would come before "banana".
  // "More" is third both before and after sorting, so index 2 still reaches the submenu, whose
  // items are sorted among themselves.
  EXPECT_EQ(Captions(edit.ChoiceMenu()), (Lines{"Apple", "banana", "More", "pear"}));
  EXPECT_EQ(Captions(edit.ChoiceMenu()[2].Items), (Lines{"Beta", "zeta"}));
}

TEST(PopupListEditTest, AStoredNonOptionIsKeptInFillsAndEmptiedByTheUser) {
  TValueEditFixture f;
  TRvcPopupListEdit edit;
  f.Wire(edit);
  edit.SetOptionList({"Red=R", "Blue=B"});
  edit.RVLink().SetModified(false);
  // "Q" is neither a caption nor a value of the options. A fill must not lose data, so it stays
  // stored and is only flagged by colour.
  edit.RVLink().SetData("Q");  // a product row from before the options changed
  EXPECT_EQ(edit.RVLink().GetDataString(), "Q");
  EXPECT_TRUE(edit.ValueFlagged());
  EXPECT_EQ(edit.Color, kStatePink);
  // A backspace reaches the text; the user's commit of a non-option empties it.
  EXPECT_EQ(edit.KeyPress('\b'), TKeyPressResult::Accepted);
  edit.DoEnter();
  // KeyPress only rules on the key; this call delivers the changed text. It has to come between
  // DoEnter and DoExit, since leaving is what commits it. "X" matches no option, so the commit
  // stores an empty value.
  edit.TextTyped("X", 1);
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "");
  EXPECT_TRUE(edit.RVLink().Modified());
  EXPECT_FALSE(edit.ValueFlagged());
}

// On entry the clear line gives way to the custom value line, in the option list and in the menu
// alike. The line is recognised despite its lower case and the blanks around it.
TEST(PopupListEditTest, EnteringWithTypingOffersACustomValue) {
  TRvcPopupListEdit edit;
  edit.AllowTyping = true;
  edit.SetOptionList({"Red=R", " <clear> "});
  edit.DoEnter();
  EXPECT_EQ(edit.OptionList()[1], "<Type Custom Value>");
  EXPECT_EQ(edit.ChoiceMenu()[1].Caption, "<Type Custom Value>");
}

struct QuickKeyCase {
  const char* name;
  // A factory, because each case needs a new edit and the concrete type differs by row.
  std::function<std::unique_ptr<TRvcPopupListEdit>()> make;
  char key;
  const char* expectStored;  // nullptr: the menu opens instead
};

TEST(PopupListEditTest, UnitEditsAndTheirQuickKeys) {
  auto length = [] { return std::unique_ptr<TRvcPopupListEdit>(new TRvcUOMEdit); };
  auto weight = [] { return std::unique_ptr<TRvcPopupListEdit>(new TRvcWeightUOMEdit); };
  auto cube = [] { return std::unique_ptr<TRvcPopupListEdit>(new TRvcCubeUOMEdit); };
  // The key is not always the unit's first letter: 'b' picks "cbm". Capitals work too, as 'C' for
  // "cm" shows.
  const QuickKeyCase cases[] = {
      {"length f", length, 'f', "ft"},   {"length C", length, 'C', "cm"}, {"length x", length, 'x', nullptr},
      {"weight k", weight, 'k', "kg"},   {"weight p", weight, 'P', nullptr},
      {"cube f", cube, 'f', "cft"},      {"cube b", cube, 'b', "cbm"},   {"cube x", cube, 'x', nullptr},
      {"cube digit", cube, '1', nullptr},
  };
  for (const QuickKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TValueEditFixture f;
    auto edit = c.make();
    f.Wire(*edit);
    // Starts from the first option's value, so that a key which selects nothing can be seen to
    // leave a real unit alone.
    edit->RVLink().SetData(OptionValueAfterFirst(edit->OptionList()[0]));
    int menus = 0;
    TRvcPopupRequest asked;
    edit->OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) {
      ++menus;
      asked = r;
    };
    const std::string before = edit->RVLink().GetDataString();
    // Dropped in both outcomes: the key acts as a command and its character must not reach the
    // text.
    EXPECT_EQ(edit->KeyPress(c.key), TKeyPressResult::Dropped);
    if (c.expectStored) {
      EXPECT_EQ(edit->RVLink().GetDataString(), c.expectStored);
      EXPECT_EQ(menus, 0);
    } else {
      EXPECT_EQ(edit->RVLink().GetDataString(), before);
      ASSERT_EQ(menus, 1);
      EXPECT_EQ(asked.Kind, TRvcPopupKind::ChoiceMenu);
      // The position is relative to the edit here, not to the screen: two thirds across and half
      // way down. An edit 100 wide and 20 high would ask for 66, 10.
      EXPECT_FALSE(asked.ScreenPoint);
      EXPECT_EQ(asked.X, edit->Width * 2 / 3);
      EXPECT_EQ(asked.Y, edit->Height / 2);
    }
    EXPECT_TRUE(edit->GetControlTraits().IsUnitSelection);
    EXPECT_FALSE(edit->CanUndo());
  }
}

TEST(PopupListEditTest, UnitEditsStartWithTheirUnitAndWriteTheDefaultOnce) {
  EXPECT_EQ(TRvcUOMEdit().Text(), "in");
  EXPECT_EQ(TRvcWeightUOMEdit().Text(), "lbs");
  EXPECT_EQ(TRvcCubeUOMEdit().Text(), "cft");
  // Runs once with a sheet that keeps the default and once with one that gives the empty value
  // back.
  for (bool refuses : {false, true}) {
    SCOPED_TRACE(refuses ? "sheet refuses" : "sheet stores");
    TValueEditFixture f;
    TRvcCubeUOMEdit edit;
    edit.SetEnvironment(f.Env);
    int writes = 0;
    // Runs inside the outer SetData and calls SetData again. When the sheet refuses, that inner
    // call delivers an empty value, the very condition that made the edit write its default, so
    // without a guard against re-entry the two would call each other without end. The count of one
    // checks this.
    edit.OnChangeData = [&](TRvcEdit* e, const std::string&, int, const std::string& v) {
      ++writes;
      // A sheet that cannot store it hands the empty value back.
      e->RVLink().SetData(refuses ? std::string() : v);
      if (refuses) e->RVLink().ClearData();
    };
    edit.RVLink().SetData("");  // a product without a unit
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(edit.RVLink().GetDataString(), refuses ? "" : "cft");
  }
}

TEST(PopupListEditTest, RateSectionsBecomeTheOptions) {
  TValueEditFixture f;
  TRvcPopupListEdit edit;
  f.Wire(edit);
  std::string askedSection;
  bool askedAbbr = false;
  // Has to be set before SetRateSection, which asks for the list during the call. The handler
  // fills the list passed by reference, and that becomes the option list.
  edit.OnNeedRateSection = [&](TRvcEdit*, const std::string& section, bool abbr, Lines& list) {
    askedSection = section;
    askedAbbr = abbr;
    list = {"Ground=GND", "Air=AIR"};
  };
  edit.ShowFullText = true;
  // Stored while there are no options yet. Once the section's list arrives, the same value finds
  // its caption and the text becomes "Air".
  edit.RVLink().SetData("AIR");
  edit.SetRateSection("  Freight ");
  EXPECT_EQ(askedSection, "Freight");
  EXPECT_TRUE(askedAbbr);
  EXPECT_EQ(edit.RateSection(), "Freight");
  EXPECT_EQ(edit.OptionList(), (Lines{"Ground=GND", "Air=AIR"}));
  EXPECT_EQ(edit.Text(), "Air");
  std::string old, now;
  edit.OnChangePopupData = [&](TRvcEdit*, const std::string& o, const std::string& n) {
    old = o;
    now = n;
  };
  // The handler receives stored values, not captions: "AIR" and "GND" although "Air" and "Ground"
  // are displayed.
  edit.ChoiceClick(edit.ChoiceMenu()[0]);
  EXPECT_EQ(old, "AIR");
  EXPECT_EQ(now, "GND");
}

// Captions and values are both escaped, the clear line becomes an empty option, and a submenu's
// caption stays an option of its own in front of the optgroup.
TEST(PopupListEditTest, HtmlSelectIsEscaped) {
  TRvcPopupListEdit edit;
  edit.RVLink().SetDataTable("Product");
  edit.RVLink().SetDataName("Size");
  edit.SetOptionList({"<Clear>", "Big & \"Tall\"=B<T", "Group", "SUBMENU_START", "Small", "SUBMENU_END"});
  std::string html;
  edit.RenderHTML(false, 0, html, 0);
  const std::string options =
      ">\r\n"
      "  <option value=\"\"></option>\r\n"
      "  <option value=\"B&lt;T\">Big &amp; &quot;Tall&quot;</option>\r\n"
      "  <option value=\"Group\">Group</option>\r\n"
      "<optgroup>\r\n"
      "  <option value=\"Small\">Small</option>\r\n"
      "</optgroup>\r\n"
      "</select>";
  // rfind with position 0 tests for a prefix. Only the start and the end of the text are compared,
  // which leaves the style's content open.
  EXPECT_EQ(html.rfind("<select rvtype=\"TRvcPopupListEdit\" name=\"Product-Size\" style=\"", 0), 0u) << html;
  // Guards the subtraction below: with a shorter text it would wrap around and substr would throw.
  ASSERT_GE(html.size(), options.size());
  EXPECT_EQ(html.substr(html.size() - options.size()), options) << html;
}

TEST(PopupListEditTest, SelectRandomItemTakesItsNumbersFromTheCaller) {
  TValueEditFixture f;
  TRvcPopupListEdit edit;
  f.Wire(edit);
  edit.SetOptionList({"<Clear>", "One=1", "More", "SUBMENU_START", "Two=2", "Three=3", "SUBMENU_END"});
  // The top level is <Clear> 0, One 1, More 2, so 2 enters the submenu; there Two is 0 and Three
  // is 1, so 1 stores "3".
  std::vector<int> script = {2, 1};  // "More", then its second item
  std::size_t next = 0;
  edit.SelectRandomItem([&](int n) {
    // The caller's number must lie below n, so n has to be the number of items on the level being
    // drawn from.
    EXPECT_LT(script[next], n);
    return script[next++];
  });
  EXPECT_EQ(edit.RVLink().GetDataString(), "3");
  // A source that returns nothing but 0 also shows that the call ends without a choice instead of
  // drawing until another number comes.
  edit.SelectRandomItem([](int) { return 0; });  // the first item is never taken
  EXPECT_EQ(edit.RVLink().GetDataString(), "3");
  std::mt19937 seeded(7);
  for (int i = 0; i < 20; ++i)
    edit.SelectRandomItem([&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(seeded); });
  // The standard fixes the engine's numbers but not how the distribution maps them, so the last
  // value may differ between libraries. Any real option will do; an empty value or "More" would
  // not.
  EXPECT_TRUE(edit.RVLink().GetDataString() == "1" || edit.RVLink().GetDataString() == "2" ||
              edit.RVLink().GetDataString() == "3");
}

TEST(PopupListEditTest, ProductListIsAskedForBeforeTheMenuOpens) {
  TrvcProductPopupListEdit edit;
  std::vector<std::string> order;
  // The list is requested on the click itself, so the menu that opens next is built from current
  // products. The recorded order would show it if the menu came first.
  edit.OnNeedProductList = [&](TrvcProductPopupListEdit* e) {
    order.push_back("list");
    e->SetOptionList({"Chair=P1", "Table=P2"});
  };
  edit.OnPopupRequest = [&](TRvcEdit* e, const TRvcPopupRequest& r) {
    order.push_back("menu");
    EXPECT_EQ(static_cast<TrvcProductPopupListEdit*>(e)->ChoiceMenu().size(), 2u);
    // A click's position is passed on as a screen point, unlike the one a key asks for.
    EXPECT_TRUE(r.ScreenPoint);
    EXPECT_EQ(r.X, 40);
  };
  edit.Click(40, 50);
  EXPECT_EQ(order, (Lines{"list", "menu"}));
  // A read-only edit asks for neither list nor menu, so the count stays at two.
  edit.ReadOnly = true;
  edit.Click(40, 50);
  EXPECT_EQ(order.size(), 2u);
}

}  // namespace
}  // namespace rv
