// TDlgCreateCustomQuote: creates, renames or deletes a custom quote sheet.
// It shows a TCustomQuoteForm (client/CustomQuoteSheets.h), which holds the
// rules; the dialog stacks the panels of the mode, draws the items that
// make the typed name taken on red, and on OK lets the form send the
// request through the port.
#pragma once

#include <QDialog>
#include <functional>

#include "client/CustomQuoteSheets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rv {

class TDlgCreateCustomQuote : public QDialog {
  Q_OBJECT
public:
  // connected: the port reaches a server, so new sheets are fetched.
  TDlgCreateCustomQuote(TCustomQuoteForm& form, ICustomSheetPort& port, bool connected, QWidget* parent = nullptr);

  // The messages OK shows (the message dialog by default); answers the
  // button pressed.
  std::function<int(const TClientMessage&)> Ask;

  QListWidget* ListBoxCustomQuotes() const { return list_; }
  QComboBox* ComboQuoteTemplate() const { return combo_; }
  QLineEdit* EditQuoteName() const { return name_; }
  QPushButton* OkButton() const { return ok_; }
  QLabel* Instructions() const { return instructions_; }

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void NameEdited(const QString& text);
  void ListClicked();
  void CheckName();
  void Ok();

  TCustomQuoteForm& form_;
  ICustomSheetPort& port_;
  bool connected_;
  QLabel* instructions_ = nullptr;
  QListWidget* list_ = nullptr;
  QWidget* templatePanel_ = nullptr;
  QComboBox* combo_ = nullptr;
  QWidget* namePanel_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace rv
