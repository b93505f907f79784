// TrvcPictureView: the widget of a picture slot.  It shows the model's
// image scaled to fit and centred on the slot's colour, and opens the
// slot's menu on any press: the items are the model's (UpdateMenu), each
// action runs the model's operation.  Loading asks for a file through an
// open dialog; pasting hands the clipboard's image to the model and
// writes no file; copying puts the image on the clipboard.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "sheets/controls/RVPictureHolder.h"
#include "sheets/sheets_widgets/ControlViews.h"

class QMenu;

namespace rv {

class TrvcPictureView : public QWidget, public IRvcControlView {
  Q_OBJECT
public:
  // The "Change Picture" dialog's file filter.
  static const char* const kOpenFilter;

  TrvcPictureView(TrvcPicture& model, QWidget* parent = nullptr);
  ~TrvcPictureView() override;

  TrvcPicture& Model() const { return model_; }
  TRvcControl& ControlModel() const override { return model_; }
  void Refresh() override;

  // Asks for the picture file to load; empty when cancelled.  A QFileDialog
  // titled "Change Picture" unless set (tests answer through it).
  std::function<std::string(QWidget* parent)> OnChooseFile;
  // Shows the menu at a screen point and answers the item chosen (its
  // object name; empty for none).  QMenu::exec unless set.
  std::function<std::string(QMenu& menu, const QPoint& screenPoint)> OnExecMenu;

  // Fills menu as the model's UpdateMenu leaves the items.
  void FillMenu(QMenu& menu);
  // Runs the action of a menu item by its name ("pupPaste"; "pupSelectAltPic"
  // with the entry's tag from 1).
  void RunMenuItem(const std::string& name, int tag = 0);
  void ShowMenu(const QPoint& screenPoint);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void LoadPicture();
  bool Run(const std::function<void()>& operation);

  TrvcPicture& model_;
};

}  // namespace rv
