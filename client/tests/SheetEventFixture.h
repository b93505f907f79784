// The sheets and the window of the sheet-event tests: a master sheet made in
// code (page "General": the main picture, a required price, a product pick
// list; page "Sizes": a side picture and a required supplier), prepared as
// a load prepares it, and a host that records every call the handlers make
// of the window.  Prompts the sheet asks (the picture's delete question) are
// answered Yes and recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/SessionCommands.h"
#include "client/SheetEventHandlers.h"
#include "core/data/Products.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"

namespace rv::test {

// Only confirmations are answered Yes; other kinds get the default result they ask for, so a
// report does not count as consent. The text is noted before the answer, which keeps questions and
// reports in the order they were asked.
class TRecordingPrompts : public IPromptService {
public:
  int Ask(const TPromptRequest& request) override {
    Asked.push_back(request.Text);
    return request.Kind == TPromptKind::Confirmation ? ModalResult::Yes : request.DefaultResult;
  }
  std::vector<std::string> Asked;
};

// Overrides append a fixed text to Calls, so a test can compare the exact order of the window's
// work. The public fields below steer the answers and may be changed between two events.
class TRecordingSheetHost : public TSheetEventHost {
public:
  explicit TRecordingSheetHost(TRVClientPort& port) : port_(port) {}

  // Not recorded, since handlers may fetch the port at any time and the entry would disturb the
  // compared sequences.
  TRVClientPort& Port() override { return port_; }
  void LogProcess(const std::string& text) override { Calls.push_back("log " + text); }
  int ShowMessage(const TClientMessage& message) override {
    Calls.push_back("message " + message.Text);
    return 1;
  }
  void SetBusy(bool busy) override { Calls.push_back(busy ? "busy" : "idle"); }
  bool PicturesShown() override {
    Calls.push_back("pictures shown?");
    return Shown;
  }
  // Changes the state too, so a later PicturesShown answers true, as it would after a real window
  // had shown them.
  void ShowAllPictures() override {
    Calls.push_back("show pictures");
    Shown = true;
  }
  void OpenPictureMenu(TrvcPicture& picture) override { Calls.push_back("menu " + picture.Name); }
  void ShowMissingData(const std::vector<std::string>& lines) override {
    Calls.push_back("missing");
    Missing = lines;
  }
  bool MayEditSheet(TRVForm&) override {
    Calls.push_back("may edit?");
    return MayEdit;
  }
  // Sets handled in both directions, so a value left over from an earlier call does not survive.
  void DebugBeforeExecute(TRVInternalCalculator&, bool& handled) override {
    Calls.push_back("debugger");
    handled = Debugging;
  }
  // A null Composite plays the user cancelling: the result is a null image and the answer is
  // false. The number of candidates goes into the call text, the candidates themselves into
  // Offered.
  bool RunCompositor(const std::vector<TCompositeCandidate>& candidates, QImage& result) override {
    Calls.push_back("compositor " + std::to_string(candidates.size()));
    Offered = candidates;
    result = Composite;
    return !Composite.isNull();
  }
  const TRVProductList& MasterProducts() override {
    Calls.push_back("products");
    return Products;
  }

  // Compares whole entries, not beginnings: a call recorded as "compositor 2" is not found by
  // "compositor".
  bool Called(const std::string& call) const {
    for (const std::string& c : Calls)
      if (c == call) return true;
    return false;
  }

  std::vector<std::string> Calls;
  std::vector<std::string> Missing;
  std::vector<TCompositeCandidate> Offered;
  QImage Composite;
  TRVProductList Products;
  bool Shown = true;
  bool MayEdit = true;
  bool Debugging = false;

private:
  // Held by reference, so the port must outlive this host.
  TRVClientPort& port_;
};

// Links the control to its field and table before the page takes ownership. The returned reference
// points to the control the page now owns, so callers can go on to set Height or Required. The
// cast down is valid because the control was just made as a T.
template <class T>
T& AddSheetControl(TRVPage& page, const std::string& name, const std::string& table, const std::string& field,
                   int top) {
  auto control = std::make_unique<T>();
  control->Name = name;
  control->Left = 96;
  control->Top = top;
  control->Width = 120;
  control->Height = 24;
  control->RVLink().SetDataName(field);
  control->RVLink().SetDataTable(table);
  return static_cast<T&>(*page.AddControl(std::move(control)));
}

// Both pictures are linked to the table name Picture; the other fields use the table passed in,
// which lets one design serve a master and a retail sheet. One required field on each page gives
// the missing-data list two headings.
inline void DesignEventSheet(TRVForm& sheet, const std::string& name, const std::string& table) {
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = table;
  TRVPage& general = sheet.AddPage("General");
  AddSheetControl<TrvcPicture>(general, "picMain", "Picture", "MainPicture", 10).Height = 90;
  AddSheetControl<TRvcFloatEdit>(general, "edPrice", table, "Price", 110).RVLink().Required = true;
  AddSheetControl<TrvcProductPopupListEdit>(general, "edRelated", table, "Related", 140);
  TRVPage& sizes = sheet.AddPage("Sizes");
  AddSheetControl<TrvcPicture>(sizes, "picSide", "Picture", "SidePicture", 10).Height = 90;
  AddSheetControl<TRvcEdit>(sizes, "edSupplier", table, "Supplier", 110).RVLink().Required = true;
}

// The designed sheet saved and loaded again, which prepares it.
inline std::unique_ptr<TRVForm> EventSheet(std::shared_ptr<const SheetEnvironment> env, const std::string& name,
                                           const std::string& table) {
  // Only a template: it is written to bytes and dropped on return, and the caller gets the form
  // loaded from them.
  TRVForm designed(env);
  DesignEventSheet(designed, name, table);
  TMemoryStream bytes(designed.SaveToBytes(false));
  auto sheet = std::make_unique<TRVForm>(env);
  sheet->LoadFromStream(bytes);
  return sheet;
}

// Looks through the pages in order and takes the first match. An unknown name throws, and so does
// a control of another type, through the cast to a reference; a test therefore stops with an
// exception instead of using a bad pointer.
template <class T>
T& SheetControl(TRVForm& sheet, const std::string& name) {
  for (int p = 0; p < sheet.PageCount(); ++p)
    if (TComponent* c = sheet.GetPage(p).ScrollBox().FindComponent(name)) return dynamic_cast<T&>(*c);
  throw std::runtime_error("no control " + name);
}

}  // namespace rv::test
