/*
 * Tests two edits whose value is a fragment of XML holding several entries for one field. The
 * first entry has no opening tag and the last no closing tag, because whoever stores the value
 * wraps it in a Field element. A dialog turns the fragment into rows or lines and back, while the
 * edit opens that dialog, formats the value for display and hints, and commits the result in
 * CancelMode. Round trips check that the stored text stays stable.
 */
#include "sheets/controls/RVXmlFragmentEdits.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/xml/ComponentText.h"
#include "core/xml/XmlEntities.h"
#include "sheets/controls/RVControlRegistry.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Each item is a name and its ID; the dialog shows the names and stores the IDs.
const TRateSectionItems kContents = {"Cotton=12", "Polyester=7", "N/A=99"};
const TRateSectionItems kTypes = {"Knit=3", "Woven=4"};

// The stored value wrapped as readers wrap it passes xmllint.
void ExpectWellFormed(const std::string& value, const std::string& dataName) {
  test::TempFolder dir;
  const std::string file = dir.path() + "/value.xml";
  // The unnamed stream is destroyed at the end of this statement, so the file is complete and
  // closed before xmllint opens it. Binary mode keeps the CR LF pairs as they are.
  std::ofstream(file, std::ios::binary) << "<Table><Field name=\"" << XMLEscape(dataName) << "\">" << value
                                        << "</Field></Table>";
  const auto r = test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << value << "\n" << r.output;
}

TEST(FabricEditTest, DialogWritesRowsSkippingBlanks) {
  TRVKWXFabricDlg dlg;
  dlg.SetOptionLists(kContents, kTypes);
  EXPECT_EQ(dlg.ContentNames(), (std::vector<std::string>{"Cotton", "Polyester", "N/A"}));
  EXPECT_EQ(dlg.GetXML(), "");
  // A row holds content, type and percentage, but the stored order is percentage, content ID, type
  // ID: Cotton, Knit, 40 becomes 40,12,3.
  dlg.Rows()[0] = {"Cotton", "Knit", "40"};
  EXPECT_EQ(dlg.GetXML(), "40,12,3");
  dlg.Rows()[2] = {"Polyester", "Woven", "60"};
  // Rows 1 and 3 stay blank and are skipped. This row has just a percentage, which is trimmed and
  // keeps both commas: "5,,". Silk has no ID, so its place is left empty: "1,,3".
  dlg.Rows()[4] = {"", "", " 5 "};
  dlg.Rows()[5] = {"Silk", "Knit", "1"};  // a name the section no longer has
  const std::string value = dlg.GetXML();
  EXPECT_EQ(value,
            "40,12,3</Field>\r\n<Field name=\"FabricContent\" type=\"string\">60,7,4</Field>\r\n"
            "<Field name=\"FabricContent\" type=\"string\">5,,</Field>\r\n"
            "<Field name=\"FabricContent\" type=\"string\">1,,3");
  ExpectWellFormed(value, "FabricContent");
}

TEST(FabricEditTest, ReadingValuesBackIntoRowsAndText) {
  TRVKWXFabricDlg dlg;
  dlg.SetOptionLists(kContents, kTypes);
  const std::string value =
      "40,12,3</Field>\r\n<Field name=\"FabricContent\" type=\"string\">60,99,4</Field>\r\n"
      "<Field name=\"Other\">1,2,3</Field>\r\n<Field name=\"fabriccontent\" type=\"string\">5,55,66";
  // Element n fills row n. The third belongs to another field and leaves row 2 empty instead of
  // moving the next one up; the field name is compared ignoring case.
  ASSERT_TRUE(dlg.SetXML(value));
  EXPECT_EQ(dlg.Rows()[0], (TRVKWXFabricDlg::TRow{"Cotton", "Knit", "40"}));
  EXPECT_EQ(dlg.Rows()[1], (TRVKWXFabricDlg::TRow{"N/A", "Woven", "60"}));
  EXPECT_EQ(dlg.Rows()[2], (TRVKWXFabricDlg::TRow{"", "", ""})) << "another field's element fills no row";
  EXPECT_EQ(dlg.Rows()[3], (TRVKWXFabricDlg::TRow{"", "", "5"})) << "unknown IDs show empty";
  // Each filled row ends with a bar. N/A appears in the row but is left out of the text, giving
  // "60% Woven", and the unknown IDs 55 and 66 leave just their blanks after 5%.
  EXPECT_EQ(dlg.GetDisplayText(value), "40% Cotton Knit|60% Woven|5%  |");
  EXPECT_EQ(dlg.GetDisplayText("  "), "");
}

TEST(FabricEditTest, MalformedValuesShowRawAndNeverRaise) {
  TRvcKWXFabricEdit edit;
  // None of these becomes well-formed when wrapped, so the text is shown unchanged, SetXML returns
  // false and the rows stay blank.
  for (const std::string bad : {"40,12,3</Table>", "<<<", "40,12,3</Field><Field"}) {
    EXPECT_NO_THROW(edit.RVLink().SetData(bad));
    EXPECT_EQ(edit.FormatText(bad), bad);
    EXPECT_FALSE(edit.Dialog().SetXML(bad));
    EXPECT_EQ(edit.Dialog().Rows()[0], (TRVKWXFabricDlg::TRow{"", "", ""}));
  }
}

TEST(FabricEditTest, EditAsksForSectionsAndCommitsTheDialog) {
  TRvcKWXFabricEdit edit;
  edit.RVLink().SetDataName("FabricContent");
  std::vector<std::string> asked;
  // The handler is set before the section names because each setter asks for its items at once,
  // with the name already trimmed.
  edit.OnNeedRateSection = [&](TRvcEdit*, const std::string& section, bool useAbbr, TRateSectionItems& items) {
    asked.push_back(section);
    EXPECT_TRUE(useAbbr);
    items = section == "Contents" ? kContents : kTypes;
  };
  edit.SetRateSectionContents("  Contents ");
  edit.SetRateSectionTypes("Types");
  EXPECT_EQ(asked, (std::vector<std::string>{"Contents", "Types"}));
  EXPECT_EQ(edit.RateSectionContents(), "Contents");
  edit.RVLink().SetData("40,12,3</Field>\r\n<Field name=\"FabricContent\" type=\"string\">60,7,4");
  std::string hint;
  edit.FormatData(edit.RVLink().GetDataString(), IRvcControlInterface::fkHoverHint, hint, 0);
  // The hint puts each row on its own line, where the display text uses bars.
  EXPECT_EQ(hint, "40% Cotton Knit\r\n60% Polyester Woven\r\n");
  std::vector<TRvcPopupKind> popups;
  edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { popups.push_back(r.Kind); };
  // Clicking requests the popup and fills the dialog from the stored value, so the rows can be
  // checked right after it.
  edit.Click(10, 10);
  EXPECT_EQ(popups, std::vector<TRvcPopupKind>{TRvcPopupKind::FabricGrid});
  EXPECT_TRUE(edit.DialogVisible());
  EXPECT_EQ(edit.Dialog().Rows()[1], (TRVKWXFabricDlg::TRow{"Polyester", "Woven", "60"}));
  edit.Dialog().Rows()[1] = {};
  std::string committed;
  edit.OnChangeData = [&](TRvcEdit*, const std::string&, int, const std::string& v) { committed = v; };
  // CancelMode closes the dialog and commits. The cleared second row drops out, leaving the first
  // entry without any separator.
  edit.CancelMode();
  EXPECT_EQ(committed, "40,12,3");
  EXPECT_FALSE(edit.DialogVisible());

  RegisterSheetControlClasses();
  edit.Name = "edFabric";
  const std::string text = ComponentToDFMText(edit);
  auto back = ReadComponentText(text);
  ASSERT_NE(dynamic_cast<TRvcKWXFabricEdit*>(back.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRvcKWXFabricEdit*>(back.get())->RateSectionTypes(), "Types");
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

TEST(PointFormEditTest, LinesToValueAndBack) {
  TPointFormDialog dlg;
  dlg.Lines = {"Soft", "", "  Washable  "};
  const std::string value = dlg.GetXML("SellingPoints");
  // Lines are trimmed, blank ones are skipped, and each remaining one gets its own CDATA section.
  EXPECT_EQ(value,
            "<![CDATA[Soft]]></Field>\r\n<Field name=\"SellingPoints\" type=\"string\"><![CDATA[Washable]]>");
  ExpectWellFormed(value, "SellingPoints");
  TRvcPointFormEdit edit;
  edit.RVLink().SetDataName("SellingPoints");
  EXPECT_EQ(edit.FormatText(value), "Soft|Washable");
  std::string hint;
  edit.FormatData(value, IRvcControlInterface::fkHoverHint, hint, 0);
  EXPECT_EQ(hint, "- Soft\r\n- Washable");
  // The string still holds the previous hint, so this also shows that an empty value clears it.
  edit.FormatData("", IRvcControlInterface::fkHoverHint, hint, 0);
  EXPECT_EQ(hint, "");
  EXPECT_EQ(dlg.GetXML("SellingPoints"), value);
  dlg.Lines = {" ", ""};
  EXPECT_EQ(dlg.GetXML("SellingPoints"), "");
}

TEST(PointFormEditTest, MarkupSurvivesRepeatedEdits) {
  TRvcPointFormEdit edit;
  edit.RVLink().SetDataName("Care \"Notes\" & <more>");  // escaped in the wrapper
  const std::string points[] = {"Fish & Chips", "a < b > c", "\"quoted\" 'single'", "]]> inside"};
  std::string value;
  {
    TPointFormDialog dlg;
    dlg.Lines.assign(std::begin(points), std::end(points));
    value = dlg.GetXML(edit.RVLink().DataName());
  }
  for (int round = 0; round < 3; ++round) {
    edit.RVLink().SetData(value);
    // A key press opens the dialog and fills its lines from the value just set.
    edit.KeyPress('x');
    EXPECT_EQ(edit.Dialog().Lines, std::vector<std::string>(std::begin(points), std::end(points))) << round;
    // If no commit arrives, this text remains and the length check below stops the test.
    std::string next = "unchanged";
    edit.OnChangeData = [&](TRvcEdit*, const std::string&, int, const std::string& v) { next = v; };
    edit.Dialog().Lines.push_back("Extra");
    edit.CancelMode();
    // The new value must be longer by exactly one separator, the escaped field name inside it and
    // the point "Extra".
    ASSERT_EQ(next.size(), value.size() + std::string("</Field>\r\n<Field name=\"\" type=\"string\"><![CDATA[Extra]]>").size() +
                               XMLEscape(edit.RVLink().DataName()).size()) << next;
    // Cutting off the added entry must give back the earlier value byte for byte, so each round
    // starts from the same four points.
    next = next.substr(0, value.size());
    EXPECT_EQ(next, value) << "the stored form stays the same edit after edit";
    value = next;
  }
  ExpectWellFormed(value, edit.RVLink().DataName());
  EXPECT_NE(value.find("Fish &amp; Chips"), std::string::npos) << value;
}

TEST(PointFormEditTest, CaptionsAndMalformedValues) {
  const std::pair<const char*, const char*> captions[] = {
      {"SellingPoints", "Selling Points"}, {"SKU", "S K U"}, {"x", "x"}, {"", ""}};
  for (const auto& [name, caption] : captions) EXPECT_EQ(TPointFormDialog::CaptionFor(name), caption);
  TRvcPointFormEdit edit;
  edit.RVLink().SetDataName("BulletPoints");
  // The caption depends on how the dialog was opened: a key press gives the fixed text, a click
  // the one derived from the field name. CancelMode closes it in between so that the click opens
  // it anew.
  edit.KeyPress('a');
  EXPECT_EQ(edit.Dialog().Caption, "dlgStringList");
  edit.CancelMode();
  edit.Click(5, 5);
  EXPECT_EQ(edit.Dialog().Caption, "Bullet Points");
  for (const std::string bad : {"Soft</Table>", "<Field>"}) {
    EXPECT_EQ(edit.FormatText(bad), bad);
    // Text that can't be parsed becomes a single line holding the raw value, so the user still
    // sees it in the dialog.
    EXPECT_EQ(TPointFormDialog::ParseXML(bad, "BulletPoints"), std::vector<std::string>{bad});
  }
  RegisterSheetControlClasses();
  edit.Name = "edPoints";
  const std::string text = ComponentToDFMText(edit);
  auto back = ReadComponentText(text);
  ASSERT_NE(dynamic_cast<TRvcPointFormEdit*>(back.get()), nullptr);
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

}  // namespace
}  // namespace rv
