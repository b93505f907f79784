// The widgets of the address controls.  TrvcAddressGridView paints the
// model's rows (captions on the caption green, values on the colour the
// model gives each row, the pop-up markers, a black frame) and opens the
// pick list where the model says a row does; TrvcAddressLabelView paints
// the company as one line and opens the company pick list without editing.
// Both build the model's context menu, copy items included.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "sheets/controls/RVAddressControls.h"
#include "sheets/sheets_widgets/AddressDialogs.h"
#include "sheets/sheets_widgets/ControlViews.h"

namespace rv {

class TrvcAddressGridView : public QWidget, public IRvcControlView {
  Q_OBJECT
public:
  TrvcAddressGridView(TrvcAddressGrid& model, QWidget* parent = nullptr);
  ~TrvcAddressGridView() override;

  TrvcAddressGrid& Model() const { return model_; }
  TRvcControl& ControlModel() const override { return model_; }
  void Refresh() override;

  // Opens the pick list for the company row or the contact row.
  void ShowAddressPopup(int row, bool allowEdit);
  // Another control or window takes over: a shown pick list hides.
  void CancelMode();
  // The pick list, made on first use (nullptr before).
  TRVAddressDlg* Popup() const { return popup_.get(); }
  // The screen's area (the primary screen's unless set).
  std::function<QRect()> ScreenArea;
  // Shows the context menu and answers the command chosen (the shared menu
  // view unless set; tests answer through it).
  std::function<TRVPopupCommand(const TRVPopupMenu& menu, const QPoint& screenPoint)> OnExecMenu;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The label: nothing but the painting and the clicks differ.
  virtual void PaintContent(QPainter& painter);
  virtual void Pressed(QMouseEvent* event);
  void ShowContextMenu(int row, const QPoint& screenPoint);
  void PaintMarker(QPainter& painter, int left, int top, TColor background);

private:
  void PaintRow(QPainter& painter, int row);

  TrvcAddressGrid& model_;
  std::unique_ptr<TRVAddressDlg> popup_;
};

class TrvcAddressLabelView : public TrvcAddressGridView {
  Q_OBJECT
public:
  TrvcAddressLabelView(TrvcEnterpriseAddressLabel& model, QWidget* parent = nullptr);

protected:
  void PaintContent(QPainter& painter) override;
  void Pressed(QMouseEvent* event) override;
};

}  // namespace rv
