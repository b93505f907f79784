// TfmCompositor ("Compositor"): the candidate pictures in a zoomable list
// at the left, their arrangement at the right, the aspect track bar
// (Narrower 50 ... 200 Wider, 133 at the start) and the zoom of the list in
// the tool bar.  Pictures come from the caller or from files ("Load
// Additional Files", decoded under the allocation limit, shrunk to the
// maximum resolution and kept as JPEG); "Add All Pictures" composes every
// listed one, a list entry dragged onto the composition adds that one, and
// "Remove All Pictures" empties it.  "Create Picture" (accept) is off while
// the composition is empty; files that could not be loaded are listed
// under the list.  The caller renders the composition after accept.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "client/CompositeImage.h"

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;

namespace rv {

class TCompositeImageView;

class TfmCompositor : public QDialog {
  Q_OBJECT
public:
  static constexpr int kAspectDefault = 133;

  // maximumResolution: the longer side pictures loaded from files keep at most.
  explicit TfmCompositor(int maximumResolution = 1200, QWidget* parent = nullptr);
  ~TfmCompositor() override;

  TCompositeImage& Composite() { return composite_; }
  // Lists the graphic under the name (nothing for a null graphic).
  void AddPicture(const QImage& graphic, const std::string& name);
  // Loads the file into the list and the composition; false (and the
  // file listed as not loaded) when it cannot be read or has no pixels.
  bool LoadPictureFile(const std::string& fileName);
  // Loads each in order, then arranges.
  void LoadPictureFiles(const std::vector<std::string>& fileNames);
  // Empties the composition, the list and the pictures loaded from files.
  void Clear();
  void AddAllPictures();
  void RemoveAllPictures();
  // The list row added to the composition (a drop).
  void AddListedPicture(int row);

  const std::vector<std::string>& FailedFiles() const { return failed_; }
  int ListedCount() const { return static_cast<int>(listed_.size()); }

  // Asks for the files to load ("Load Alternate Pictures", several at once);
  // a QFileDialog unless set (tests answer through it).
  std::function<std::vector<std::string>(QWidget* parent)> OnChooseFiles;

  // The parts tests drive.
  QSlider* AspectBar() const { return tbAspect_; }
  QSlider* ZoomBar() const { return tbZoom_; }
  QListWidget* PictureList() const { return picList_; }
  TCompositeImageView* CompositeView() const { return view_; }
  QPushButton* CreateButton() const { return btnCreate_; }
  QPushButton* CancelButton() const { return btnCancel_; }
  QPushButton* LoadButton() const { return btnLoad_; }
  QLabel* FailedLabel() const { return lblFailed_; }
  // The pop-up menus with their entries enabled as they would open.
  QMenu* CompositePopup();
  QMenu* ListPopup();

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  struct TListed {
    QImage Graphic;
    std::string Name;
  };
  void LoadAdditionalPictures();
  void CompositionChanged();
  void UpdateItemHeight();
  void ShowFailed();

  TCompositeImage composite_;
  std::vector<TListed> listed_;
  std::vector<std::string> failed_;
  int maximumResolution_;
  TCompositeImageView* view_ = nullptr;
  QListWidget* picList_ = nullptr;
  QSlider* tbAspect_ = nullptr;
  QSlider* tbZoom_ = nullptr;
  QPushButton* btnLoad_ = nullptr;
  QPushButton* btnCreate_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QLabel* lblFailed_ = nullptr;
  QMenu* puComposite_ = nullptr;
  QMenu* puPicList_ = nullptr;
};

}  // namespace rv
