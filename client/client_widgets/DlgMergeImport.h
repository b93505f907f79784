// The merge and import questions of the database dialog.
//
// TDlgMergeMasters: two check lists, "Merge From" and "Merge Into".  Only a
// left-button release over an item changes a check: in "Merge Into" it
// moves the single check to that item, in "Merge From" it toggles it; a
// change made by the list itself (keys, a click on the check mark) is
// reverted.  Items of databases the user may not use are disabled.
// TDlgImportDB: create a new database or merge into the existing one.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace rv {

class TDlgMergeMasters : public QDialog {
  Q_OBJECT
public:
  explicit TDlgMergeMasters(QWidget* parent = nullptr);

  // The edition string; "RVDataEntry" turns the quotes box off.
  std::string Edition;
  // Both lists: the available names (enabled) then the denied ones.
  void Fill(const std::vector<std::string>& available, const std::vector<std::string>& denied,
            const std::string& destination);
  std::vector<std::string> Sources() const;
  // The last checked "Merge Into" name, "" for none.
  std::string Destination() const;
  int OptionIndex() const;
  bool MergeQuotes() const;

  QListWidget* ChkListMergeFrom() const { return from_; }
  QListWidget* ChkListMergeInto() const { return into_; }
  QPushButton* BtnMerge() const { return merge_; }
  QCheckBox* CbMergeQuotes() const { return quotes_; }
  void Prepare();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Clicked(QListWidget* list, QListWidgetItem* item);
  void UpdateMerge();
  void SetCheck(QListWidgetItem* item, bool checked);

  QListWidget* from_ = nullptr;
  QListWidget* into_ = nullptr;
  std::vector<QRadioButton*> options_;
  QCheckBox* quotes_ = nullptr;
  QPushButton* merge_ = nullptr;
  bool setting_ = false;  // a check changed here, not by the list
};

class TDlgImportDB : public QDialog {
  Q_OBJECT
public:
  explicit TDlgImportDB(QWidget* parent = nullptr);
  std::uint8_t SourceKind = 0;  // 0 XML, 1 CSV
  std::string DatabaseName;
  QRadioButton* RadioCreateDB() const { return create_; }
  QRadioButton* RadioMergeDB() const { return mergeDb_; }
  QRadioButton* RadioMerge() const { return merge_; }
  QRadioButton* RadioOverwrite() const { return overwrite_; }
  QPushButton* BtnImport() const { return import_; }
  void Prepare();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLabel* instructions_ = nullptr;
  QRadioButton* create_ = nullptr;
  QRadioButton* mergeDb_ = nullptr;
  QRadioButton* merge_ = nullptr;
  QRadioButton* overwrite_ = nullptr;
  QPushButton* import_ = nullptr;
};

}  // namespace rv
