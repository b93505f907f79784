// TdlgResizePic: the modal question a picture slot asks when a picture is
// larger than the preferred maximum size: leave it, shrink it once, or
// never or always shrink.  The texts and what each answer does to the
// preferences are TPictureResizeQuestion's; this dialog only shows them.
// It is the screen's picture resize service of the sheet environment.
#pragma once

#include <QDialog>
#include <functional>

#include "sheets/controls/SheetEnvironment.h"

class QButtonGroup;
class QComboBox;
class QLabel;

namespace rv {

class TdlgResizePic : public QDialog {
  Q_OBJECT
public:
  explicit TdlgResizePic(QWidget* parent = nullptr);

  // Shows the question for a picture of width x height; true when it is to
  // be shrunk now to prefs.MaximumResolution.  prefs change as answered.
  bool Ask(int width, int height, TPictureResizeChoice& prefs);

  // Runs the dialog modally (exec unless set; tests answer through it).
  std::function<int(TdlgResizePic&)> RunModal;

  QComboBox& MaxSizeList() const { return *cbMaxSize_; }
  QLabel& SizeLabel() const { return *lblSize_; }
  // Selects one of the four answers (TPictureResizeQuestion::TAnswer).
  void SelectAnswer(int answer);

private:
  void UpdateSizeText();

  QComboBox* cbMaxSize_ = nullptr;
  QLabel* lblSize_ = nullptr;
  QButtonGroup* rgResizeOptions_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// The environment's resize service asking with the dialog.  Saving the
// preferences is the client's, which sets OnSave.
class TDialogPictureResizeService : public IPictureResizeService {
public:
  explicit TDialogPictureResizeService(TdlgResizePic& dialog) : dialog_(dialog) {}
  bool Ask(int width, int height, TPictureResizeChoice& prefs) override { return dialog_.Ask(width, height, prefs); }
  void SavePreferences(const TPictureResizeChoice& prefs) override {
    if (OnSave) OnSave(prefs);
  }
  std::function<void(const TPictureResizeChoice&)> OnSave;

private:
  TdlgResizePic& dialog_;
};

}  // namespace rv
