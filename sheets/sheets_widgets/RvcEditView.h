// TRvcEditView: the widget of every text-like sheet control (TRvcEdit and
// its descendants: number, memo and the pop-up edits).  A QPlainTextEdit,
// single-line unless the model is a memo edit: no wrapping, no scroll bars,
// Enter taken by the model, 2-pixel margins left and right.  Keys, typed
// text, entering, leaving, clicks, the context menu and the cancel mode
// (the focus going to another control or window) go to the model;
// text, caret, selection, colour, font, bounds, visibility and read-only
// are read back from it.  Qt's own pasting (Ctrl+V, drops, the selection)
// and its context menu are off: text is pasted only through the model's
// menu, which offers only what the model takes.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>

#include "sheets/controls/RVControls.h"
#include "sheets/sheets_widgets/ControlViews.h"

namespace rv {

class TEditPopupHost;

class TRvcEditView : public QPlainTextEdit, public IRvcControlView {
  Q_OBJECT
public:
  TRvcEditView(TRvcEdit& model, QWidget* parent = nullptr);
  ~TRvcEditView() override;

  TRvcEdit& Model() const { return model_; }
  TRvcControl& ControlModel() const override { return model_; }
  void Refresh() override;

  // The pop-ups the model asks for (menus, drop-downs, dialogs).
  TEditPopupHost& Popups() const { return *popups_; }
  // Commits what a pop-up of the edit holds: hides the pop-up shown, reads
  // it back, and calls the model's CancelMode (also when none is shown).
  // The focus going elsewhere does it; so does a grid parking its editors.
  void CancelMode();

  // Sounds for a character the model refuses; the system beep unless set.
  std::function<void()> OnBeep;

  // The side of the marker square of the pop-up kinds, and its distance
  // from the top and the side it stands on.
  static constexpr int kMarkerSize = 6;
  static constexpr int kMarkerInset = 2;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  void Configure();
  void TextEdited();
  void SelectionMoved();
  void ShowContextMenu(const QPoint& screenPoint);
  void Leave();
  void FocusRequested();
  // The model's messages on leaving are about its own value (the code
  // edits): the focus comes back after them.
  bool ReturnsAfterItsMessage() const;
  // A key whose character the model filters; true when the widget may
  // handle it after the model accepted the character.
  bool FilterCharacter(QKeyEvent* event, unsigned shift, int key);
  bool RoomForTyping(int added) const;
  void ShowText();
  void ShowSelection();
  void PaintMarker();
  bool Run(const std::function<void()>& operation);

  TRvcEdit& model_;
  std::unique_ptr<TEditPopupHost> popups_;
  // The text the widget shows is being set from the model.
  bool updating_ = false;
  // The user's change is with the model.
  bool typing_ = false;
  // The model is committing on leaving, and asked for the focus meanwhile.
  bool leaving_ = false;
  bool focusRequested_ = false;
};

}  // namespace rv
