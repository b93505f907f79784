/*
 * Runs the three commands that create, rename and delete custom quote sheets. A command fetches
 * the template lines through the port, drops those not allowed, pairs the rest with the retailer
 * sheets to get the list of items, and hands the filled form to the host's dialog. The form keeps
 * the selection and the typed name, decides when OK is allowed, and on acceptance sends the
 * request and answers Ok, Cancel or Stay. After a dialog that ends well the user's information is
 * read again before the sheet list is refilled.
 */
#include "client/CustomQuoteSheets.h"

#include <algorithm>

#include "client/SessionCommands.h"
#include "core/base/MessageMarkup.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "engine/clientport/ClientPort.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

constexpr std::uint8_t kError = 0, kWarning = 1, kConfirmation = 4;
const char* const kAssistance = "<fs8>or contact Norvane Software for assistance.";

// Names and error texts go into messages written in markup, so they are escaped or their
// characters could be taken for tags.
std::string Esc(const std::string& text) { return EscapeMessageMarkup(text); }

std::string Reason(const std::exception& e) { return Esc(e.what()); }

// The warning of a failed create, rename or delete request.
TClientMessage RequestFailed(const char* caption, const char* heading, const char* done, const std::exception& e) {
  return {kWarning, caption,
          std::string("<fs9>") + heading + "<Bfs9>" + Reason(e) + "<><fs8>The custom quote sheet could not be " + done +
              ". Please try again," + kAssistance,
          {"OK"}};
}

// The text before the first "|", trimmed.
std::string TemplateFile(const std::string& line) { return Trim(line.substr(0, line.find('|'))); }

// The dialog's hourglass: shown for the request, restored however it ends.
class TBusy {
public:
  // Keeps a reference, so the function must outlive this object; an empty one does nothing.
  explicit TBusy(const std::function<void(bool)>& busy) : busy_(busy) {
    if (busy_) busy_(true);
  }
  ~TBusy() {
    if (busy_) busy_(false);
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

private:
  const std::function<void(bool)>& busy_;
};

}  // namespace

// ---- The port ----

std::vector<std::string> TClientPortCustomSheets::GetTemplates() {
  std::vector<std::string> lines;
  port_.GetTemplates(lines);
  return lines;
}

std::string TClientPortCustomSheets::CreateCustomSheet(const std::string& templateFile, const std::string& company,
                                                       const std::string& name, const std::string& description) {
  std::string fileName;
  port_.CreateCustomSheet(templateFile, company, name, description, fileName);
  return fileName;
}

void TClientPortCustomSheets::RenameCustomSheet(const std::string& sheetName, const std::string& company,
                                                const std::string& name, const std::string& description) {
  port_.RenameCustomSheet(sheetName, company, name, description);
}

void TClientPortCustomSheets::DeleteSheet(const std::string& sheetName) {
  const std::vector<std::string> deleted{sheetName};
  port_.DeleteSheets(nullptr, &deleted);
}

void TClientPortCustomSheets::RetrieveForm(const std::string& sheetName) { port_.RetrieveForm(sheetName); }

void TClientPortCustomSheets::RetrieveUserInfo(TRVUserDef& user) { port_.RetrieveUserInfo(user); }

// ---- Templates and items ----

TCustomTemplate TCustomTemplate::Parse(const std::string& line) {
  // The order is file, company, name, description. Missing parts stay empty, and the last takes
  // all that is left: in "a|b|c|d|e" the description is "d|e".
  TCustomTemplate t;
  std::string* parts[] = {&t.FileName, &t.Company, &t.Name, &t.Description};
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    const std::size_t bar = i + 1 < std::size(parts) ? line.find('|', start) : std::string::npos;
    *parts[i] = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return t;
}

std::string TCustomQuoteItem::Section() const {
  const std::size_t colon = Name.find(':');
  if (colon == std::string::npos) return Trim(Name);
  // Takes off the character before the colon as well, so it relies on the " : " that this code
  // writes: in "Acme : Shop" the colon is at 5 and the first 4 characters remain. At 0 the
  // subtraction would wrap round and return the whole name, hence the test.
  return Trim(Name.substr(0, colon == 0 ? 0 : colon - 1));
}

std::string TCustomQuoteItem::Retailer() const {
  const std::size_t colon = Name.find(':');
  return Trim(colon == std::string::npos ? Name : Name.substr(colon + 1));
}

std::string CustomSheetDescription(const std::string& name) {
  return "User created custom quote sheet for " + name;
}

// Filters what is typed into upper case letters, digits, "_", "-" and spaces, but no leading
// space: " Joe's Shop 2" becomes "JOES SHOP 2". The separators "|" and ":" cannot get through. A
// space at the end stays, as more may follow, and the form trims the name when it uses it.
std::string CustomQuoteNameInput(const std::string& typed) {
  std::string name;
  for (const char c : typed) {
    const char upper = AsciiUpper(c);
    const bool kept = (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                      (c == ' ' && !name.empty());
    if (kept) name += upper;
  }
  return name;
}

std::vector<TCustomQuoteItem> CustomQuoteItems(const std::vector<TCustomTemplate>& templates,
                                               const std::vector<const TRVQuoteInfo*>& sheets) {
  std::vector<TCustomQuoteItem> items;
  for (const TRVQuoteInfo* sheet : sheets) {
    for (const TCustomTemplate& t : templates) {
      // A sheet is listed only if some template has its company, compared without case; the item
      // then carries the template's spelling of it.
      if (!SameText(t.Company, sheet->Company)) continue;
      const std::string name = t.Company + " : " + sheet->Name;
      // Templates of one Company, in whatever case, list the sheet once.
      const bool listed = std::any_of(items.begin(), items.end(), [&](const TCustomQuoteItem& item) {
        return UpperCase(item.Name).find(UpperCase(name)) != std::string::npos;
      });
      if (!listed) items.push_back({name, sheet->FileName});
    }
  }
  return items;
}

// ---- The form ----

TCustomQuoteForm::TTexts TCustomQuoteForm::Texts() const {
  switch (Mode) {
    case TCustomQuoteMode::Create:
      return {"Create Custom Quote Sheet",
              "Each custom sheet must have a unique name. The following names of existing custom quote sheets "
              "cannot be used:",
              "Type the name of the retailer for which you are creating this new custom quote sheet:"};
    case TCustomQuoteMode::Rename:
      return {"Rename Custom Quote Sheet", "Select an existing custom quote sheet to rename:",
              "Type the new name of the retailer for the selected custom quote sheet:"};
    case TCustomQuoteMode::Delete: break;
  }
  return {"Delete Custom Quote Sheet", "Select a custom quote sheet to delete:", ""};
}

// Clears the entries only; Mode, Templates and Items are filled before the dialog runs and stay.
void TCustomQuoteForm::Start() {
  selected_ = -1;
  template_ = 0;
  name_.clear();
}

// An index out of range falls back to the first template; with no templates 0 is no valid index
// either, which IsTaken and OkEnabled test for.
void TCustomQuoteForm::ChooseTemplate(int index) {
  template_ = index >= 0 && index < static_cast<int>(Templates.size()) ? index : 0;
}

void TCustomQuoteForm::Select(int item) {
  if (item < 0 || item >= static_cast<int>(Items.size())) {
    selected_ = -1;
    return;
  }
  selected_ = item;
  // In Rename mode the selected sheet's own name counts as taken, so OK stays disabled after a
  // selection until the name is changed.
  name_ = Items[item].Retailer();
}

bool TCustomQuoteForm::IsTaken(int item) const {
  if (item < 0 || item >= static_cast<int>(Items.size()) || Trim(name_).empty()) return false;
  const TCustomQuoteItem& it = Items[item];
  switch (Mode) {
    case TCustomQuoteMode::Create: {
      if (Templates.empty()) return false;
      const TCustomTemplate t = TCustomTemplate::Parse(Templates[template_]);
      // The company is part of the comparison, so the same retailer name may exist under another
      // company: with an Acme template "shop" clashes with "Acme : Shop" but not with "Other :
      // Shop".
      return SameText(Trim(it.Name), t.Company + " : " + Trim(name_));
    }
    case TCustomQuoteMode::Rename:
      // Any sheet of the selected one's section bears the name: two sheets
      // of one section never share a name.
      return selected_ >= 0 && SameText(it.Section(), Items[selected_].Section()) &&
             SameText(it.Retailer(), Trim(name_));
    case TCustomQuoteMode::Delete: break;
  }
  return false;
}

bool TCustomQuoteForm::AnyTaken() const {
  for (int i = 0; i < static_cast<int>(Items.size()); ++i)
    if (IsTaken(i)) return true;
  return false;
}

bool TCustomQuoteForm::OkEnabled() const {
  switch (Mode) {
    case TCustomQuoteMode::Create: return !name_.empty() && !Templates.empty() && !AnyTaken();
    case TCustomQuoteMode::Rename: return !name_.empty() && selected_ >= 0 && !AnyTaken();
    case TCustomQuoteMode::Delete: return selected_ >= 0;
  }
  return false;
}

TCustomQuoteOutcome TCustomQuoteForm::Accept(ICustomSheetPort& port, bool connected,
                                             const std::function<int(const TClientMessage&)>& ask) {
  // The steps below index Templates and Items without checks of their own; this test guarantees a
  // template for Create and a selection for Rename and Delete.
  if (!OkEnabled()) return TCustomQuoteOutcome::Stay;
  switch (Mode) {
    case TCustomQuoteMode::Create: return Create(port, connected, ask);
    case TCustomQuoteMode::Rename: return Rename(port, connected, ask);
    case TCustomQuoteMode::Delete: break;
  }
  return Delete(port, ask);
}

TCustomQuoteOutcome TCustomQuoteForm::Create(ICustomSheetPort& port, bool connected,
                                             const std::function<int(const TClientMessage&)>& ask) {
  const TCustomTemplate t = TCustomTemplate::Parse(Templates[template_]);
  const std::string name = Trim(name_);
  std::string fileName;
  try {
    // Scoped to the try block, so the hourglass is gone before the catch shows its message.
    TBusy busy(Busy);
    fileName = port.CreateCustomSheet(t.FileName, t.Company, name, CustomSheetDescription(name));
    // The form is fetched only while connected and when the request gave a file name.
    if (connected && !fileName.empty()) port.RetrieveForm(SheetBaseName(fileName));
  } catch (const std::exception& e) {
    ask(RequestFailed("Error Creating Quote", "Error creating custom quote", "created", e));
    return TCustomQuoteOutcome::Cancel;
  }
  ask({kConfirmation, "Custom Quote Created",
       "<Bfs9>Created custom quote sheet for retailer<Bfs9>" + Esc(name) +
           "<><fs8>The new custom quote sheet has been added to your retailer list<fs8>in the " + Esc(t.Company) +
           " section.",
       {"OK"}});
  // Added only after success, in the form that Section, Retailer and IsTaken take apart.
  Items.push_back({t.Company + " : " + name, fileName});
  return TCustomQuoteOutcome::Ok;
}

TCustomQuoteOutcome TCustomQuoteForm::Rename(ICustomSheetPort& port, bool connected,
                                             const std::function<int(const TClientMessage&)>& ask) {
  TCustomQuoteItem& item = Items[selected_];
  const std::string name = Trim(name_);
  const int answer = ask({kWarning, "Rename Custom Quote?",
                          "<Bfs9>Are you sure you want to rename custom quote<Bfs9>" + Esc(item.Name) + " to " +
                              "<Bfs9>" + Esc(name) + "?",
                          {"Rename", "Cancel"}});
  // 0 is the first button, Rename; any other answer gives Stay with nothing sent.
  if (answer != 0) return TCustomQuoteOutcome::Stay;
  const std::string section = item.Section();
  try {
    TBusy busy(Busy);
    // The sheet is addressed by its file, which the item keeps; the new name stays within the same
    // section.
    port.RenameCustomSheet(SheetBaseName(item.FileName), section, name, CustomSheetDescription(name));
    if (connected) port.RetrieveForm(SheetBaseName(item.FileName));
  } catch (const std::exception& e) {
    ask(RequestFailed("Error Renaming Quote", "Error renaming custom quote sheet", "renamed", e));
    return TCustomQuoteOutcome::Cancel;
  }
  item.Name = section + " : " + name;
  return TCustomQuoteOutcome::Ok;
}

TCustomQuoteOutcome TCustomQuoteForm::Delete(ICustomSheetPort& port,
                                             const std::function<int(const TClientMessage&)>& ask) {
  const TCustomQuoteItem& item = Items[selected_];
  const int answer = ask({kWarning, "Delete Custom Quote?",
                          "<Bfs9>Are you sure you want to delete custom quote<Bfs9>" + Esc(item.Name) + "?",
                          {"Delete", "Cancel"}});
  if (answer != 0) return TCustomQuoteOutcome::Stay;
  try {
    TBusy busy(Busy);
    port.DeleteSheet(SheetBaseName(item.FileName));
  } catch (const std::exception& e) {
    ask(RequestFailed("Error Deleting Quote", "Error deleting custom quote sheet", "deleted", e));
    return TCustomQuoteOutcome::Cancel;
  }
  // item refers to the erased element, so it must not be used from here on. The index is reset as
  // it would now point to the next sheet or past the end.
  Items.erase(Items.begin() + selected_);
  selected_ = -1;
  return TCustomQuoteOutcome::Ok;
}

// ---- The main window's commands ----

void ShowCustomQuoteDialog(TCustomSheetHost& host, TCustomQuoteMode mode) {
  // Indexed by the mode, so the order must be that of the enumeration's values.
  static const char* const kEvents[] = {"Create Custom Quote Sheet", "Rename Custom Quote Sheet",
                                        "Delete Custom Quote Sheet"};
  TClientCommandHost& commands = host.Commands();
  commands.LogEvent(kEvents[static_cast<int>(mode)]);
  commands.SaveEdits();
  TCustomQuoteForm form;
  form.Mode = mode;
  try {
    form.Templates = host.CustomSheets().GetTemplates();
  } catch (const std::exception& e) {
    // A failed fetch is not the same as no templates installed.
    commands.ShowMessage({kError, "Custom Quote Templates",
                          "<fs9>Unable to read the custom quote templates<Bfs9>" + Reason(e) +
                              "<><fs8>Please try again, " + kAssistance,
                          {"OK"}});
    return;
  }
  // Filtered before anything else, so the form, its indexes and the item list all see the same
  // templates.
  std::erase_if(form.Templates, [](const std::string& line) { return !IsSheetFileAllowed(TemplateFile(line)); });
  // Ends Rename and Delete too: items come only from companies that have a template, so there
  // would be nothing to choose.
  if (form.Templates.empty()) {
    commands.ShowMessage({kWarning, "No Custom Quotes",
                          "<Bfs9>No custom quote templates are installed<><fs8>Custom quotes could not be created, "
                          "as there are no template<fs8>forms currently installed. Contact Norvane Software for "
                          "information.",
                          {"OK"}});
    return;
  }
  // Parsed only for the item list; the form keeps the raw lines and parses the chosen one itself.
  std::vector<TCustomTemplate> templates;
  for (const std::string& line : form.Templates) templates.push_back(TCustomTemplate::Parse(line));
  form.Items = CustomQuoteItems(templates, commands.RetailerSheets());
  // Without a true answer nothing is read again and the sheet list stays as it was.
  if (!host.RunCustomQuoteDialog(form)) return;
  try {
    host.CustomSheets().RetrieveUserInfo(host.CurrentUser());
  } catch (const std::exception& e) {
    commands.ShowMessage({kError, "No User Information",
                          "<fs9>Unable to retrieve user information<Bfs9>" + Reason(e) +
                              "<><fs8>Please contact Norvane Software for assistance",
                          {"Abort"}});
    // The session does not go on with user information that may no longer match the sheets: the
    // client is told to close and the list is not refilled.
    commands.ForceClose();
    return;
  }
  host.FillSheetList();
}

void CreateCustomQuoteSheet(TCustomSheetHost& host) { ShowCustomQuoteDialog(host, TCustomQuoteMode::Create); }
void RenameCustomQuoteSheet(TCustomSheetHost& host) { ShowCustomQuoteDialog(host, TCustomQuoteMode::Rename); }
void DeleteCustomQuoteSheet(TCustomSheetHost& host) { ShowCustomQuoteDialog(host, TCustomQuoteMode::Delete); }

}  // namespace rv
