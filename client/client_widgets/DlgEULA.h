// TDlgEULA: the licence agreement, accepted only once its box is ticked.
// The client and the administration program show the same dialog.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace rv {

class TDlgEULA : public QDialog {
  Q_OBJECT
public:
  explicit TDlgEULA(QWidget* parent = nullptr);

  // The agreement's text (rich text, as supplied with the product).
  void SetAgreement(const QString& html);
  // The agreement from its file (UTF-8 HTML); a file that cannot be read
  // shows why instead, so the user cancels rather than accepts unseen terms.
  void LoadAgreement(const std::string& file);

  QTextEdit* Memo() const { return memo_; }
  QCheckBox* AgreeBox() const { return agree_; }
  QPushButton* AcceptButton() const { return accept_; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QTextEdit* memo_;
  QCheckBox* agree_;
  QPushButton* accept_;
};

}  // namespace rv
