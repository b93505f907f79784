// The answers of the script dialogs.  Every dialog a script asks for leaves
// one result object in the process's list NorvDlgResults(); the script gets
// its index and reads the answers through typed accessors.  Results stay
// until a script clears the list.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rv {

class TNorvDlgResult {
public:
  virtual ~TNorvDlgResult() = default;
  // "TNorvRadioDlgResult" and so on: the name the accessors' errors show.
  virtual const char* ClassName() const { return "TNorvDlgResult"; }

  std::string Caption;
  int ModalResult = 0;
};

class TNorvRadioDlgResult : public TNorvDlgResult {
public:
  const char* ClassName() const override { return "TNorvRadioDlgResult"; }
  int ItemIndex = -1;  // -1 and an empty text when nothing was selected
  std::string SelectedText;
};

class TNorvCheckListDlgResult : public TNorvDlgResult {
public:
  const char* ClassName() const override { return "TNorvCheckListDlgResult"; }
  // False for an index outside CheckedStates.
  bool Checked(int index) const;
  std::vector<std::string> SelectedItems;
  std::vector<bool> CheckedStates;
};

class TNorvEditDlgResult : public TNorvDlgResult {
public:
  const char* ClassName() const override { return "TNorvEditDlgResult"; }
  // "" for an index outside Answers.
  std::string Answer(int index) const;
  std::vector<std::string> Labels;
  std::vector<std::string> Answers;
};

class TNorvBrowseDlgResult : public TNorvDlgResult {
public:
  const char* ClassName() const override { return "TNorvBrowseDlgResult"; }
  std::string Directory;
};

// The list of results.  Scripts of several threads may ask at once, so it
// is guarded; an entry is shared with the scripts that still hold it, and
// Clear never frees an object a script is reading.
class TNorvDlgResultList {
public:
  // Appends the result; answers its index.
  int Add(std::shared_ptr<TNorvDlgResult> result);
  // nullptr for an index out of range.
  std::shared_ptr<TNorvDlgResult> Get(int index) const;
  int Count() const;
  void Clear();

private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<TNorvDlgResult>> items_;
};

// The one list of the process.
TNorvDlgResultList& NorvDlgResults();

}  // namespace rv
