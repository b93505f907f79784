// TRVMultiSelectDlg: the borderless drop-down check list of multi-select
// fields.  Enter or Escape in the list asks the owner to close it
// (CancelModeRequested); the owner then hides it and reads the values.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QListWidget;

namespace rv {

class TRVMultiSelectDlg : public QWidget {
  Q_OBJECT
public:
  static constexpr int kItemHeight = 16;

  explicit TRVMultiSelectDlg(QWidget* parent = nullptr);

  void LoadItems(const std::vector<std::string>& items, bool nameValue, int maxRows);
  void SetCheckedText(const std::vector<std::string>& items, bool nameValue, const std::string& text,
                      const std::string& delimiter);
  std::string GetCheckedText(const std::vector<std::string>& items, bool nameValue,
                             const std::string& delimiter) const;

  bool Loaded() const { return loaded_; }
  QListWidget* Checks() const { return checks_; }

signals:
  void CancelModeRequested(rv::TRVMultiSelectDlg* dialog);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QListWidget* checks_;
  bool loaded_ = false;
};

}  // namespace rv
