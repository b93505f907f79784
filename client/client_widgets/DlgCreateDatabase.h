// TDlgCreateDatabase: asks a database name that meets the name rule and is
// not one of the listed names (ignoring case).  Modes: 0 create, 1
// duplicate (with "Include retailer products"), 2 rename, 3 name a loaded
// or imported database; an empty list makes it "Create First Database".
// The edit takes only the rule's characters (anything else, typed or
// pasted, beeps and is dropped) and the whole text is checked on every
// change and on OK, which trims trailing blanks.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rv {

class TDlgCreateDatabase : public QDialog {
  Q_OBJECT
public:
  explicit TDlgCreateDatabase(QWidget* parent = nullptr);

  std::uint8_t Mode = 0;
  std::string InitialName;
  // The names that may not be used (DBList's items, sorted).
  void SetNames(const std::vector<std::string>& names);
  std::vector<std::string> Names() const;

  QListWidget* DBList() const { return list_; }
  QLineEdit* EditDBName() const { return edit_; }
  QPushButton* BtnCreateDB() const { return create_; }
  QCheckBox* ChkIncludeRetailQuotes() const { return retail_; }
  QLabel* LblComments() const { return comments_; }
  QLabel* LblInstructions() const { return instructions_; }
  // The beep of a dropped character (QApplication::beep by default).
  std::function<void()> OnBeep;

  // Prepares the controls for Mode as showing does (also for a test that
  // does not show the window).
  void Prepare();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void NameChanged();
  void Repaint();

  QLabel* comments_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* instructions_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QCheckBox* retail_ = nullptr;
};

}  // namespace rv
