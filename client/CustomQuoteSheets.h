// Custom quote sheets: copies of a sheet template made on the server for a
// retailer without a sheet of its own, filed under the template's section.
//
// TCustomQuoteForm holds what the create, rename and delete dialog shows
// (the templates, the existing custom sheets, the name typed) with its
// rules: which names are taken, when OK is allowed, and what OK sends.
// ShowCustomQuoteDialog is the main window's side: it fetches the
// templates, fills the form, runs the dialog and reloads the user and the
// sheet list afterwards.  Both work over interfaces, so every step and
// message is checked with a recording port and host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

class TClientCommandHost;
class TRVClientPort;
class TRVQuoteInfo;
class TRVUserDef;
struct TClientMessage;

enum class TCustomQuoteMode { Create = 0, Rename = 1, Delete = 2 };

// The requests of custom sheets; each raises (ERVServerError or another
// exception with the reason) on failure.
class ICustomSheetPort {
public:
  virtual ~ICustomSheetPort() = default;
  // 1061: "FileName|Company|Name|Description" per template.
  virtual std::vector<std::string> GetTemplates() = 0;
  // 1060: answers the new sheet's file name.
  virtual std::string CreateCustomSheet(const std::string& templateFile, const std::string& company,
                                        const std::string& name, const std::string& description) = 0;
  // 1104.
  virtual void RenameCustomSheet(const std::string& sheetName, const std::string& company, const std::string& name,
                                 const std::string& description) = 0;
  // 1103, the sheet retired as deleted.
  virtual void DeleteSheet(const std::string& sheetName) = 0;
  // 1042: the sheet's files brought into the forms folder.
  virtual void RetrieveForm(const std::string& sheetName) = 0;
  // 1010.
  virtual void RetrieveUserInfo(TRVUserDef& user) = 0;
};

class TClientPortCustomSheets final : public ICustomSheetPort {
public:
  explicit TClientPortCustomSheets(TRVClientPort& port) : port_(port) {}
  std::vector<std::string> GetTemplates() override;
  std::string CreateCustomSheet(const std::string& templateFile, const std::string& company, const std::string& name,
                                const std::string& description) override;
  void RenameCustomSheet(const std::string& sheetName, const std::string& company, const std::string& name,
                         const std::string& description) override;
  void DeleteSheet(const std::string& sheetName) override;
  void RetrieveForm(const std::string& sheetName) override;
  void RetrieveUserInfo(TRVUserDef& user) override;

private:
  TRVClientPort& port_;
};

// One template line split at "|" (missing parts empty).
struct TCustomTemplate {
  std::string FileName, Company, Name, Description;
  static TCustomTemplate Parse(const std::string& line);
  // "Company : Name", as the template combo shows it.
  std::string Caption() const { return Company + " : " + Name; }
};

// An existing custom sheet: "Section : Retailer" and the sheet's file.
struct TCustomQuoteItem {
  std::string Name, FileName;
  // The text up to two characters before the ":" (trimmed), or the whole
  // name without one.
  std::string Section() const;
  // The text after the ":" (trimmed), or the whole name without one.
  std::string Retailer() const;
};

// The description a custom sheet is given.
std::string CustomSheetDescription(const std::string& name);

// The name as the name input keeps it: letters in upper case, digits,
// blanks, "_" and "-"; every other character dropped; no leading blank.
std::string CustomQuoteNameInput(const std::string& typed);

// What OK did: the dialog closes with OK or Cancel, or stays open (the
// user did not confirm).
enum class TCustomQuoteOutcome { Stay, Ok, Cancel };

class TCustomQuoteForm {
public:
  TCustomQuoteMode Mode = TCustomQuoteMode::Create;
  std::vector<std::string> Templates;  // the template lines, in combo order
  std::vector<TCustomQuoteItem> Items;
  // The hourglass around each request (true on, false off); may be empty.
  std::function<void(bool busy)> Busy;

  // The texts of the mode: caption (also OK's), instruction, name label.
  struct TTexts {
    const char* Caption;
    const char* Instruction;
    const char* NameLabel;
  };
  TTexts Texts() const;
  bool ShowsTemplates() const { return Mode == TCustomQuoteMode::Create; }
  bool ShowsName() const { return Mode != TCustomQuoteMode::Delete; }

  // Showing: no selection, the first template, an empty name.
  void Start();
  int Template() const { return template_; }
  // An index outside the templates chooses the first.
  void ChooseTemplate(int index);
  int Selected() const { return selected_; }
  // A click on an item: the name becomes its retailer part.
  void Select(int item);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& typed) { name_ = CustomQuoteNameInput(typed); }

  // Whether the item makes the typed name taken (drawn in red).
  bool IsTaken(int item) const;
  bool OkEnabled() const;

  // OK: the request of the mode.  ask shows a message and answers the
  // button pressed (its index; -1 when closed).
  TCustomQuoteOutcome Accept(ICustomSheetPort& port, bool connected,
                             const std::function<int(const TClientMessage&)>& ask);

private:
  bool AnyTaken() const;
  TCustomQuoteOutcome Create(ICustomSheetPort& port, bool connected,
                             const std::function<int(const TClientMessage&)>& ask);
  TCustomQuoteOutcome Rename(ICustomSheetPort& port, bool connected,
                             const std::function<int(const TClientMessage&)>& ask);
  TCustomQuoteOutcome Delete(ICustomSheetPort& port, const std::function<int(const TClientMessage&)>& ask);

  int template_ = 0;
  int selected_ = -1;
  std::string name_;
};

// The items of the existing custom sheets: each sheet whose Company is the
// Company of a template (ignoring case), once.
std::vector<TCustomQuoteItem> CustomQuoteItems(const std::vector<TCustomTemplate>& templates,
                                               const std::vector<const TRVQuoteInfo*>& sheets);

// What the custom-sheet commands need of the main window.
class TCustomSheetHost {
public:
  virtual ~TCustomSheetHost() = default;
  virtual TClientCommandHost& Commands() = 0;
  virtual ICustomSheetPort& CustomSheets() = 0;
  // Shows the dialog modally over the form; true on OK.
  virtual bool RunCustomQuoteDialog(TCustomQuoteForm& form) = 0;
  // The logged-on user's definition, read again after a change.
  virtual TRVUserDef& CurrentUser() = 0;
  virtual void FillSheetList() = 0;
};

// The retailer menu's three commands.
void ShowCustomQuoteDialog(TCustomSheetHost& host, TCustomQuoteMode mode);
void CreateCustomQuoteSheet(TCustomSheetHost& host);
void RenameCustomQuoteSheet(TCustomSheetHost& host);
void DeleteCustomQuoteSheet(TCustomSheetHost& host);

}  // namespace rv
