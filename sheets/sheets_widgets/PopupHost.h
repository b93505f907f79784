// TEditPopupHost: shows the pop-ups an edit model asks for (OnPopupRequest)
// and holds the one commit rule they share.  The model decides which pop-up
// opens and where; the host maps a client point of the edit to the screen,
// places the pop-up against the screen's available rectangle and shows it.
//
// The commit rule: what a drop-down or dialog holds goes to the model
// through the model's CancelMode(), whichever way it closes -- Enter or
// Escape in it, a click outside it, the focus going to another control, the
// pop-up hidden by the platform, or its owner asking (the grid parking its
// editors calls Commit()).  Before CancelMode the pop-up's widgets are read
// back into the model's own state (its check list, its dialog rows), so
// what is stored is always the model's decision.
//
// Choice menus are modal QMenus and commit by their choice alone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "sheets/controls/RVPopupRequest.h"

class QMenu;

namespace rv {

class TRvcEdit;
class TDialogPrompts;

// One kind of drop-down or dialog as the host shows it.
class IEditPopup {
public:
  virtual ~IEditPopup() = default;
  // Fills the window from the model for the request; answers the window
  // (made once, kept for the next opening), or nullptr to show nothing.
  virtual QWidget* Prepare(const TRvcPopupRequest& request) = 0;
  // Copies what the user changed in the window into the model's state.
  virtual void ReadBack() {}
  // Shows the window, placed by the host.
  virtual void Show(QWidget& window) { window.show(); }
  // The window asks to be closed (Enter, Escape): the host commits.
  std::function<void()> OnCloseRequested;
};

class TEditPopupHost : public QObject {
  Q_OBJECT
public:
  // edit is the model's view: pop-ups are its children and points of its
  // client area are mapped from it.
  TEditPopupHost(TRvcEdit& model, QWidget& edit);
  ~TEditPopupHost() override;

  // The screen's available rectangle the pop-ups are placed against; the
  // edit's screen unless set (tests set their own).
  std::function<QRect()> ScreenArea;
  // Where the category pop-up's questions go; the user unless set.
  TDialogPrompts* CategoryPrompts = nullptr;
  // Called after the model changed through a pop-up (the view refreshes).
  std::function<void()> OnModelChanged;

  // Shows what the request asks for (the model's OnPopupRequest).
  void Open(const TRvcPopupRequest& request);
  // Hides the drop-down or dialog shown, reads it back and has the model
  // commit it (CancelMode); the model's CancelMode alone when none is shown.
  void Commit();

  // The drop-down or dialog shown; nullptr when none is.
  QWidget* Shown() const;
  // True when widget is the pop-up shown or one of its children.
  bool Holds(const QWidget* widget) const;
  // The window last shown for a kind (made on its first opening).
  QWidget* Window(TRvcPopupKind kind) const;
  // The choice menu while it is open; nullptr otherwise.
  QMenu* OpenMenu() const;
  // Where the pop-up goes for a request of that size, on the screen.
  QPoint PlaceFor(const TRvcPopupRequest& request, QSize size) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPoint ScreenPointOf(const TRvcPopupRequest& request) const;
  QRect Area() const;
  IEditPopup* PopupFor(TRvcPopupKind kind);
  void ShowMenu(const TRvcPopupRequest& request);
  void Show(IEditPopup& popup, QWidget& window, const TRvcPopupRequest& request);
  void FocusChanged(QWidget* old, QWidget* now);
  void Changed();

  TRvcEdit& model_;
  QWidget& edit_;
  std::unique_ptr<IEditPopup> popups_[6];
  QWidget* windows_[6] = {};
  IEditPopup* shownPopup_ = nullptr;
  QPointer<QWidget> shown_;
  QPointer<QMenu> menu_;
  bool committing_ = false;
};

// The pop-up of a kind for a model, or nullptr when the model is not of
// the kind's edit class.
std::unique_ptr<IEditPopup> MakeEditPopup(TRvcPopupKind kind, TRvcEdit& model, QWidget& edit,
                                          TDialogPrompts* categoryPrompts);

}  // namespace rv
