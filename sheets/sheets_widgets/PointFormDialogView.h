// TPointFormDialogView: the point-form edit's pop-up, a window of 323 x 162
// pixels captioned as the model's dialog is, holding one memo of the
// points, one paragraph each.  A gutter of 10 pixels at the left shows a
// bullet beside the first line of every paragraph, so a point that wraps
// still gets one bullet.  The lines go back to the model (Store); the
// value is the model's.
#pragma once

#include <QPlainTextEdit>
#include <memory>
#include <vector>

#include "sheets/sheets_widgets/PopupHost.h"

namespace rv {

class TPointFormDialog;
class TRvcPointFormEdit;

class TPointFormDialogView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 323, kHeight = 162, kGutter = 10;

  explicit TPointFormDialogView(QWidget* parent = nullptr);

  void Load(const TPointFormDialog& model);
  void Store(TPointFormDialog& model) const;

  QPlainTextEdit* Memo() const { return memo_; }
  QWidget* FocusTarget() const { return memo_; }
  // The tops of the bullets, in the memo's viewport: one per paragraph
  // that shows, at its first line.
  std::vector<int> BulletTops() const;

  // Escape: the owner closes the dialog.
  std::function<void()> OnCloseRequested;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void PaintGutter(QWidget& gutter) const;

  QPlainTextEdit* memo_;
  QWidget* gutter_;
};

std::unique_ptr<IEditPopup> MakePointFormPopup(TRvcPointFormEdit& model, QWidget& edit);

}  // namespace rv
