/*
 * Turns the GUI lines of a task's parameters into a tree of controls and moves values between the
 * two. The path is to build the controls, write the parameters into them, read them back and build
 * again from the GUI lines that the reading rewrote. Building returns the number of blocks it
 * refused, so 0 means a complete page. The later tests cover bad values, blocks that must be
 * refused and the short list of classes that component text may create.
 */
#include <gtest/gtest.h>

#include "output/dialogs/ParamForms.h"
#include "output/dialogs/tests/ParamPages.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// Name and place of one control. The defaulted comparison covers all five fields, so two pages
// count as equal only if names, order and extents agree.
struct TPosition {
  std::string Name;
  int Left, Top, Width, Height;
  bool operator==(const TPosition&) const = default;
};

// Lists a tree depth first, each parent before its children, in the order of the component
// indexes. The cast is unchecked, so the tree may hold nothing but TParamControl objects.
void Positions(const TComponent& c, std::vector<TPosition>& out) {
  for (int i = 0; i < c.ComponentCount(); ++i) {
    const auto& m = static_cast<const TParamControl&>(*c.GetComponent(i));
    out.push_back({m.Name, m.Left, m.Top, m.Width, m.Height});
    Positions(m, out);
  }
}

TEST(ParamForms, UpdatePageBuildsFillsReadsAndRebuilds) {
  TTaskParamList params = test::UpdatePage();
  TParamPanel page;
  ASSERT_EQ(BuildParamControls(params, page), 0);
  auto* host = dynamic_cast<TParamLabeledEdit*>(FindControlDeep(page, "edProxyHost"));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->EditLabel.Caption, "Host Name or IP:");
  // The lines spell it cbProxyVersion: the search ignores case and goes down into the group box.
  auto* version = dynamic_cast<TParamComboBox*>(FindControlDeep(page, "CBPROXYVERSION"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Items.size(), 4u);
  // An empty name finds nothing, so a parameter bound to no control cannot hit a nameless one.
  EXPECT_EQ(FindControlDeep(page, ""), nullptr);

  params.SetBool("ProxyEnabled", true);
  params.SetString("ProxyAddress", "proxy.local");
  params.SetInt("ProxyPort", 8080);
  params.SetInt("ProxyVersion", 3);
  params.SetString("ProxyPassword", "s3cret");
  WriteParamsToControls(params, page);
  EXPECT_TRUE(dynamic_cast<TParamCheckBox*>(FindControlDeep(page, "cbProxyEnabled"))->Checked);
  EXPECT_EQ(host->Text, "proxy.local");
  EXPECT_EQ(version->ItemIndex, 3);

  // A fresh list with the default values, so whatever differs from them below can only have come
  // from the page.
  TTaskParamList read = test::UpdatePage();
  ReadParamsFromControls(read, page, true);
  EXPECT_EQ(read.GetString("ProxyEnabled", ""), "True");
  EXPECT_EQ(read.GetString("ProxyAddress", ""), "proxy.local");
  EXPECT_EQ(read.GetInt("ProxyPort", 0), 8080);
  EXPECT_EQ(read.GetInt("ProxyVersion", 0), 3);
  EXPECT_EQ(read.GetString("ProxyPassword", ""), "s3cret");
  // The parameter exists with an empty value, which is why the fallback "unchanged" is not
  // returned. Reading the page leaves such a parameter alone.
  EXPECT_EQ(read.GetString("AltUpdateSite", "unchanged"), "");  // bound to nothing

  // The password comes back as a parameter value but must stay out of the rewritten lines, which
  // could otherwise carry it in plain text as the edit's Text.
  for (const auto& l : read.GUILines) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;

  // The rewritten GUI lines build the same page again.
  TParamPanel again;
  ASSERT_EQ(BuildParamControls(read, again), 0);
  std::vector<TPosition> first, second;
  Positions(page, first);
  Positions(again, second);
  // The group box and its seven children. The fixed count keeps the comparison below from passing
  // on two empty lists.
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(first, second);
  // No parameters were written to this second page: the host name came from the rewritten GUI
  // lines alone.
  EXPECT_EQ(dynamic_cast<TParamLabeledEdit*>(FindControlDeep(again, "edProxyHost"))->Text, "proxy.local");
}

TEST(ParamForms, XmlImportPageRoundTrips) {
  TTaskParamList params = test::XmlImportPage();
  TParamPanel page;
  ASSERT_EQ(BuildParamControls(params, page), 0);
  // Each of the five blocks holds one control, so all of them sit directly on the page.
  ASSERT_EQ(page.ComponentCount(), 5);
  params.SetInt("KeepData", 1);
  params.SetString("SkipLockedItems", "1");  // an old saved form of True
  params.SetInt("MaxRowsPerChunk", 250);
  WriteParamsToControls(params, page);
  EXPECT_EQ(dynamic_cast<TParamRadioGroup*>(FindControlDeep(page, "rgXmlFeed"))->ItemIndex, 1);
  EXPECT_FALSE(dynamic_cast<TParamCheckBox*>(FindControlDeep(page, "cbSkipLockedItems"))->Checked);
  ReadParamsFromControls(params, page, true);
  EXPECT_EQ(params.GetInt("MaxRowsPerChunk", 0), 250);
  EXPECT_EQ(params.GetInt("KeepData", 0), 1);
  EXPECT_EQ(params.GetString("ZipBackup", ""), "False");

  TParamPanel again;
  ASSERT_EQ(BuildParamControls(params, again), 0);
  std::vector<TPosition> first, second;
  Positions(page, first);
  Positions(again, second);
  EXPECT_EQ(first, second);
}

// Writing is tolerant: a value that does not convert or a property that the control lacks is
// passed over, without an exception and without touching the control.
TEST(ParamForms, WriteIgnoresBadValuesAndMissingProperties) {
  TTaskParamList params = test::XmlImportPage();
  TParamPanel page;
  BuildParamControls(params, page);
  params.SetString("MaxRowsPerChunk", "many");
  params.AddParam("Stray", "1", tptInteger, true, "seChunkRows", "NoSuchProperty");
  WriteParamsToControls(params, page);
  // The 500 comes from the block's own Value line. "many" is no number, and the stray parameter
  // names the same control but a property it does not have.
  EXPECT_EQ(dynamic_cast<TParamSpinEdit*>(FindControlDeep(page, "seChunkRows"))->Value, 500);
}

TEST(ParamForms, HostileBlockBuildsTheRestAndBindsNothing) {
  std::vector<std::string> traced;
  TTraceCapture capture([&traced](std::string_view l) { traced.emplace_back(l); });
  TTaskParamList params = test::HostilePage();
  TParamPanel page;
  // The count is of refused blocks: the shell runner, the panel with its button, the edit that is
  // too wide and the combo box with the huge list. A refusal drops the whole block, so the button
  // inside the panel does not appear either.
  EXPECT_EQ(BuildParamControls(params, page), 4);
  ASSERT_EQ(page.ComponentCount(), 2);
  EXPECT_EQ(page.GetComponent(0)->Name, "cbFine");
  EXPECT_EQ(page.GetComponent(1)->Name, "edFine");
  EXPECT_EQ(traced.size(), 4u);
  // Each refused block has to be named in the trace, so that a maintainer can tell which control
  // is missing from a page.
  for (const char* left : {"evil", "pnOuter", "edWide", "cbHuge"}) {
    bool found = false;
    for (const auto& l : traced) found = found || l.find(left) != std::string::npos;
    EXPECT_TRUE(found) << left;
  }
  WriteParamsToControls(params, page);
  // The "True" of Flag arrives, so binding still works beside refused blocks.
  EXPECT_TRUE(static_cast<TParamCheckBox*>(page.GetComponent(0))->Checked);
  // The event lines were read over: written back, they are gone.
  ReadParamsFromControls(params, page, true);
  for (const auto& l : params.GUILines) EXPECT_EQ(l.find("OnClick"), std::string::npos) << l;
}

// A component class that some other part of the program registered: GUI
// lines still cannot make it.
class TSneaky : public TComponent {
public:
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Marked as creatable, so that its refusal below is due to the whitelist and not to a class
    // that could not be made anyway.
    static const TClassInfo info = TClassBuilder<TSneaky>("TSneaky", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
  }
};

TEST(ParamForms, ComponentTextIsWhitelisted) {
  RegisterClass(TSneaky::StaticClassInfo());
  // Shows that the class is known to the process. Otherwise the throws below might only mean an
  // unknown name.
  ASSERT_NE(FindClass("TSneaky"), nullptr);
  EXPECT_NO_THROW(CreateComponentFromText("object e: TEdit\r\n  Text = 'x'\r\nend\r\n"));
  EXPECT_THROW(CreateComponentFromText("object s: TSneaky\r\nend\r\n"), EPropertyError);
  // The check also has to reach nested objects: an allowed panel must not bring in a class that is
  // refused at the top.
  EXPECT_THROW(CreateComponentFromText("object p: TPanel\r\n  object s: TSneaky\r\n  end\r\nend\r\n"),
               EPropertyError);
  // Nor do the page classes enter the process's registry.
  EXPECT_EQ(FindClass("TTaskExportGrid"), nullptr);
}

}  // namespace
}  // namespace rv
