// A port that records what the database operations send, and prompts that
// answer from a script, for the operations' tests.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/DatabaseOperations.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"

namespace rv::test {

// Turns each request into one line of Sent, the code followed by the arguments a test may want to
// compare. CurrentDatabase is answered from Current without a record, so asking for it does not
// disturb the expected list.
class TRecordingDatabasePort : public IDatabasePort {
public:
  std::vector<std::string> Sent;  // "1058 Sales mode 0", "1078 Sales rows 500", ...
  std::map<int, std::string> FailCode;  // a request code that raises with this text
  std::string Current;
  std::string RestoreErrors;
  std::vector<std::string> QueryRows;  // model numbers answered by 1097
  // Stays -1 until an export gets through, which tells "no export" from one sent with options 0.
  int ExportOptions = -1;
  int ExportProducts = -1;  // -1 for every product

  std::string CurrentDatabase() override { return Current; }
  void BackupDatabase(const std::string& name, std::uint8_t mode, const std::string& password, std::uint8_t options,
                      const std::string&) override {
    Record(1058, name + " mode " + std::to_string(mode) + " options " + std::to_string(options) + " password " +
                     password);
  }
  std::string RestoreDatabase(const std::string& name, const std::string& password, const std::string&) override {
    Record(1059, name + " password " + password);
    return RestoreErrors;
  }
  void RenameDatabase(const std::string& oldName, const std::string& newName) override {
    Record(1055, oldName + " to " + newName);
  }
  void DuplicateDatabase(const std::string& source, const std::string& newName) override {
    Record(1053, source + " to " + newName);
  }
  void DeleteQuotes(const std::string& name, std::uint8_t flags) override {
    Record(1054, name + " flags " + std::to_string(flags));
  }
  void DeleteDatabase(const std::string& name) override { Record(1008, name); }
  void RepairDatabase(const std::string& name) override { Record(1057, name); }
  void MergeDatabases(const std::vector<std::string>& sources, const std::string& destination, bool mergeQuotes,
                      std::uint8_t option) override {
    std::string from;
    // Each source is followed by a comma, the last one too: A and B merged into C are recorded as
    // "1062 A,B, into C quotes 1 option 0".
    for (const std::string& s : sources) from += s + ",";
    Record(1062, from + " into " + destination + " quotes " + std::to_string(mergeQuotes) + " option " +
                     std::to_string(option));
  }
  void RunQuery(const std::string& name, const std::string& sql, TRVDataGrid& grid) override {
    Record(1097, name + " " + sql);
    // Comes after Record, so a query that is told to fail leaves the caller's grid as it was.
    grid.Clear();
    const int model = grid.AddColumn("Master_General", "ModelNumber", dtString);
    const int dash = grid.AddColumn("Master_General", "DashCode", dtString);
    (void)model;
    (void)dash;
    for (const std::string& m : QueryRows) grid.AddRow({m, ""}, true);
  }
  void ExportMaster(const std::string& name, const std::string&, std::uint8_t options,
                    const TRVModelDashList* products) override {
    Record(1056, name);
    ExportOptions = options;
    // A null list means every product and gives -1, while an empty list gives 0, so the two stay
    // distinct.
    ExportProducts = products ? products->Count() : -1;
  }
  void ImportAddresses(const std::string& name, const TNorvXMLDom&, const std::vector<std::string>&,
                       TRVXmlFeedSubList&, TRVXmlFeedSubList&) override {
    Record(1077, name);
  }
  void ImportData(const std::string& name, bool merge, TRVDataGrid& grid) override {
    Record(1078, name + " merge " + std::to_string(merge) + " rows " + std::to_string(grid.RowCount()));
  }

  int Count(int code) const {
    int n = 0;
    // The space after the code keeps a shorter number from matching a longer one, and searching at
    // position 0 only ignores codes inside the arguments.
    for (const std::string& s : Sent) n += s.rfind(std::to_string(code) + " ", 0) == 0;
    return n;
  }

private:
  void Record(int code, const std::string& text) {
    // Raises before the line is stored, so Sent and Count cover only requests that succeeded.
    if (auto it = FailCode.find(code); it != FailCode.end()) throw std::runtime_error(it->second);
    Sent.push_back(std::to_string(code) + " " + text);
  }
};

// Answers each prompt from fields set before the operation starts; an answer is not used up and
// holds for repeated prompts. The counters and Messages tell afterwards what was asked, but the
// merge, import, XML and product prompts leave no trace of their own.
class TScriptedPrompts : public IDatabasePrompts {
public:
  std::vector<TDbMessage> Messages;
  std::map<std::string, int> Answers;  // caption -> button result; default the first button's
  std::string FileName;                // empty: file dialogs cancel
  int FileDialogs = 0;
  // False by default, so name dialogs count as cancelled until a test sets this along with
  // TypedName.
  bool NameOk = false;
  std::string TypedName;
  int NameDialogs = 0;
  TDbNameMode LastNameMode = nmCreate;
  bool IncludeRetail = true;
  bool SaveOk = true;
  int SaveOptionDialogs = 0;
  bool PasswordOk = true;
  std::string Password;
  int PasswordDialogs = 0;
  TMergeChoice Merge;
  bool MergeOk = true;
  TImportChoice Import = TImportChoice::Merge;
  bool XmlOk = true;
  int SelectCheckEvery = 1;  // every n-th product is checked
  bool SelectOk = true;
  int Progresses = 0, ProgressesDone = 0;

  int Message(const TDbMessage& message) override {
    Messages.push_back(message);
    if (auto it = Answers.find(message.Caption); it != Answers.end()) return it->second;
    // A caption without a scripted answer takes the first button's result, or 1 when the message
    // has no buttons.
    return message.Buttons.empty() ? 1 : message.Buttons.front().second;
  }
  bool ChooseFile(bool, const std::string&, const std::string&, const std::string&, const std::string&,
                  std::string& fileName) override {
    // Counted before the answer, so a cancelled dialog is included.
    ++FileDialogs;
    fileName = FileName;
    return !FileName.empty();
  }
  bool AskName(TDbNameMode mode, const std::vector<std::string>&, const std::string&, std::string& name,
               bool& includeRetail) override {
    ++NameDialogs;
    LastNameMode = mode;
    // The outputs are filled even when NameOk is false, so an operation has to go by the return
    // value.
    name = TypedName;
    includeRetail = IncludeRetail;
    return NameOk;
  }
  bool AskSaveOptions(bool& retail, bool& pictures, std::string& password) override {
    ++SaveOptionDialogs;
    retail = true;
    pictures = false;
    password = Password;
    return SaveOk;
  }
  bool AskFilePassword(std::string& password) override {
    ++PasswordDialogs;
    // A cancelled prompt clears the password, unlike AskSaveOptions, which hands it over whatever
    // SaveOk says.
    password = PasswordOk ? Password : "";
    return PasswordOk;
  }
  bool AskMerge(const std::vector<std::string>&, const std::vector<std::string>&, const std::string&,
                TMergeChoice& choice) override {
    choice = Merge;
    return MergeOk;
  }
  TImportChoice AskImport(const std::string&, std::uint8_t) override { return Import; }
  bool AskXmlOptions(bool&, bool&) override { return XmlOk; }
  bool SelectProducts(bool, const TRVProductList& products, TRVModelDashList& checked) override {
    // With a step of 3, five products give the checked ones at 0 and 3. The step must be at least
    // 1, or the loop would not move forward.
    for (int i = 0; i < products.Count(); i += SelectCheckEvery)
      checked.Add(products.GetItem(i)->ModelNumber, products.GetItem(i)->DashCode);
    return SelectOk;
  }
  void Progress(const std::string&, std::int64_t, std::int64_t) override { ++Progresses; }
  void ProgressDone() override { ++ProgressesDone; }

  bool Showed(const std::string& caption) const {
    // Compares the whole caption, so part of one is not enough.
    for (const TDbMessage& m : Messages)
      if (m.Caption == caption) return true;
    return false;
  }
};

}  // namespace rv::test
