// The two dialogs around a saved database file: TDlgSaveDatabaseOptions
// (what goes into the file and its optional password) and TDlgFilePassword
// (the password of an enciphered file).  Passwords are typed hidden, become
// capitals as typed and hold at most 60 characters, so that files saved
// before open with the same keystrokes.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;

namespace rv {

inline constexpr int kFilePasswordMaxLength = 60;

class TDlgSaveDatabaseOptions : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSaveDatabaseOptions(QWidget* parent = nullptr);
  QCheckBox* ChkIncludeRetailQuotes() const { return retail_; }
  QCheckBox* ChkIncludePictures() const { return pictures_; }
  QLineEdit* EditPassword() const { return password_; }
  // The trimmed password OK left in the edit.
  std::string Password() const;
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QCheckBox* retail_ = nullptr;
  QCheckBox* pictures_ = nullptr;
  QLineEdit* password_ = nullptr;
};

class TDlgFilePassword : public QDialog {
  Q_OBJECT
public:
  explicit TDlgFilePassword(QWidget* parent = nullptr);
  QLineEdit* EditPassword() const { return password_; }
  std::string Password() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit* password_ = nullptr;
};

// A hidden password edit that turns a-z into capitals as they are typed.
QLineEdit* NewFilePasswordEdit(QWidget* parent);

}  // namespace rv
