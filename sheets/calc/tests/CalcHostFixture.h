// A small sheet for calculator tests: a few fields (one a float edit that
// shows two decimals, one a float edit without a display precision), a
// product row on M and A, a source row on S, a batch and a sink that
// records what the calculator shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/BatchFiles.h"
#include "core/data/DataGridBytes.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVRateList.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv::test {

// A control that answers nothing but its fixed traits: edits and locks are ignored, and FormatData
// passes the value through unchanged, so any rounding a test sees comes from code that reads the
// traits.
class FakeControl : public IRvcControlInterface {
public:
  explicit FakeControl(TRvcControlTraits traits) : traits_(traits) {}
  virtual ~FakeControl() = default;
  void FormatData(const std::string& value, int, std::string& text, int) override { text = value; }
  void GetCurrentData(int, std::string&) override {}
  void ChangeData(TRVLink*, const std::string&) override {}
  void ChangeDefault(TRVLink*, const std::string&) override {}
  void ChangeMasterData(TRVLink*, const std::string&, const std::string&) override {}
  bool GetReadOnly() override { return false; }
  TRVLink* GetLink(int, int) override { return nullptr; }
  void CommitEdit() override {}
  void SetLocked(bool) override {}
  bool GetLocked() override { return false; }
  void Repaint() override {}
  TRvcControlTraits GetControlTraits() const override { return traits_; }

private:
  TRvcControlTraits traits_;
};

// CalcFormObject and CalcPictureFolder keep their defaults, so scripts get Nothing as the form
// object and every picture save is refused.
class TestCalcHost : public ICalculationHost {
public:
  TRVControlLinkList Links;
  TRVInternalRateList Rates;
  TRVBatch Batch;
  bool UseBatch = false;
  SheetEnvironment Env;
  script::Limits Limits;
  std::vector<std::string> Notes;
  // One entry per ShowSource call, so the size also counts the calls.
  std::vector<std::vector<std::string>> ShownMessages;
  std::vector<std::string> ShownTraces;

  TRVControlLinkList* CalcLinks() override { return &Links; }
  TRVInternalRateList* CalcRates() override { return &Rates; }
  // Batch always exists, but the calculator sees it only while UseBatch is set; switch it between
  // runs.
  const TRVBatch* CalcBatch() override { return UseBatch ? &Batch : nullptr; }
  const SheetEnvironment& CalcEnvironment() override { return Env; }
  script::Limits CalcLimits() override { return Limits; }
  void ShowSource(const std::string&, const std::vector<std::string>& messages) override {
    ShownMessages.push_back(messages);
  }
  void ShowTrace(const TScriptTracer&, const std::string& message) override { ShownTraces.push_back(message); }
  void TraceNote(const std::string& text) override { Notes.push_back(text); }

  TRVLink* AddField(const std::string& name, TRVDataType type, const std::string& data, int position = 0,
                    FakeControl* control = nullptr) {
    // links_ owns the link and Links gets the bare pointer. Each link is allocated on its own, so
    // its address stays valid when the vector grows.
    links_.push_back(std::make_unique<TRVLink>(control));
    TRVLink* link = links_.back().get();
    link->SetDataTable("Product");
    link->SetDataName(name);
    link->SetDataType(type);
    link->SetDataPosition(position);
    link->SetData(data);
    Links.AddControlLink(link);
    return link;
  }

  // The fields every calculator test uses.
  void AddStandardFields() {
    // Call this once per host: a second call would replace the controls that the first links still
    // point to.
    TRvcControlTraits shown2;
    shown2.IsFloatEdit = true;
    shown2.DisplayPrecision = 2;
    TRvcControlTraits unshown;
    unshown.IsFloatEdit = true;
    // -1 stands for no display precision, against the two decimals above, at which 12.3456 would
    // read 12.35.
    unshown.DisplayPrecision = -1;
    floatEdit_ = std::make_unique<FakeControl>(shown2);
    rawEdit_ = std::make_unique<FakeControl>(unshown);
    AddField("Price", dtFloat, "12.3456", 0, floatEdit_.get());
    AddField("Weight", dtFloat, "1.23456", 0, rawEdit_.get());
    AddField("Count", dtInteger, "7");
    Name = AddField("Name", dtString, "Widget");
    // Differs from the data "Widget", so a test can tell which of the two was read.
    Name->SetMasterData("Old");
    AddField("Qty", dtInteger, "");
    // Two names that differ by the prefix, with data 10 and 20, so the result shows which field
    // answered.
    AddField("UF_Width", dtString, "10");
    AddField("Width", dtString, "20", 1);
    // The same name at positions 0 and 1, for reads and writes by index.
    Colour0 = AddField("Colour", dtString, "Blue");
    Colour1 = AddField("Colour", dtString, "Green", 1);
    // Runs after the last AddField, which does not sort by itself.
    Links.SortAndMerge();
  }

  // A product row: Product.Town, Product.Sizes, Product.City, Address.City.
  static void FillProduct(TRVDataGrid& grid, const std::string& town) {
    grid.AddColumn("Product", "Town", dtString);
    grid.AddColumn("Product", "Sizes", dtString);
    grid.AddColumn("Address", "City", dtString);
    grid.AddColumn("Product", "Notes", dtString);
    // A string, not a character: adding a character to a literal such as "S" would move the
    // pointer instead of joining text.
    const std::string sep(1, kItemSep);
    // Two values stand ahead of those for the four columns added above, so town falls under Town.
    // Each item ends with a separator; Sizes has three items and City two, so a third item exists
    // in one only.
    grid.AddRow({"M-1", "A", town, "S" + sep + "M" + sep + "L" + sep, "Lyon" + sep + "Nice" + sep, "n"});
  }

  // Not owned; null until AddStandardFields has run.
  TRVLink* Name = nullptr;
  TRVLink* Colour0 = nullptr;
  TRVLink* Colour1 = nullptr;

private:
  std::unique_ptr<FakeControl> floatEdit_, rawEdit_;
  // Declared after the controls, so the links are destroyed before the controls they were given.
  std::vector<std::unique_ptr<TRVLink>> links_;
};

}  // namespace rv::test
