/*
 * Opens, places, tracks and closes the pop-ups of one edit. Open turns a request into a menu or a
 * window kept for reuse, and Show places the window and starts watching events. An outside click,
 * a focus move, the window hiding and the pop-up's own close request all lead to Commit, which
 * reads the window back, hides it, calls the model's CancelMode and reports the change.
 * shownPopup_ and shown_ stand for the open window and are cleared at the start of Commit. The
 * choice menu stays outside this cycle: its choice acts on the model at once.
 */
#include "sheets/sheets_widgets/PopupHost.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <cassert>

#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/sheets_widgets/ChoiceMenuView.h"
#include "sheets/sheets_widgets/DropDownPopups.h"
#include "sheets/sheets_widgets/FabricDlgView.h"
#include "sheets/sheets_widgets/PointFormDialogView.h"
#include "sheets/sheets_widgets/ModelErrors.h"

namespace rv {

namespace {

// The enum value is the index into popups_ and windows_, so both need a slot for each kind that is
// opened.
int KindIndex(TRvcPopupKind kind) { return static_cast<int>(kind); }

// Parents across windows too (a pop-up's own menu is a window of its own).
bool Within(const QWidget* widget, const QWidget* root) {
  // The root counts as within itself; a null widget gives false.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

}  // namespace

TEditPopupHost::TEditPopupHost(TRvcEdit& model, QWidget& edit) : model_(model), edit_(edit) {
  connect(qApp, &QApplication::focusChanged, this, &TEditPopupHost::FocusChanged);
}

TEditPopupHost::~TEditPopupHost() {
  // qApp is null once the application object is gone.
  if (qApp) qApp->removeEventFilter(this);
}

QRect TEditPopupHost::Area() const {
  if (ScreenArea) return ScreenArea();
  const QScreen* screen = edit_.screen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QPoint TEditPopupHost::ScreenPointOf(const TRvcPopupRequest& request) const {
  const QPoint at(request.X, request.Y);
  return request.ScreenPoint ? at : edit_.mapToGlobal(at);
}

// The placing functions count from the corner of the area, so the corner is subtracted first and
// added back after. On an area starting at (1920, 0), the point (2000, 300) goes in as (80, 300),
// and a result of (80, 300) comes out as (2000, 300) again.
QPoint TEditPopupHost::PlaceFor(const TRvcPopupRequest& request, QSize size) const {
  const QRect area = Area();
  const QPoint at = ScreenPointOf(request) - area.topLeft();
  const auto place = request.Kind == TRvcPopupKind::Categories ? PlaceCategoryPopup : PlacePopupOnScreen;
  const TRvcPopupPlace p = place(at.x(), at.y(), size.width(), size.height(), area.width(), area.height());
  return QPoint(p.Left, p.Top) + area.topLeft();
}

QWidget* TEditPopupHost::Shown() const { return shown_ && shown_->isVisible() ? shown_.data() : nullptr; }

bool TEditPopupHost::Holds(const QWidget* widget) const {
  const QWidget* shown = Shown();
  return shown != nullptr && widget != nullptr && Within(widget, shown);
}

QWidget* TEditPopupHost::Window(TRvcPopupKind kind) const { return windows_[KindIndex(kind)]; }

QMenu* TEditPopupHost::OpenMenu() const { return menu_ && menu_->isVisible() ? menu_.data() : nullptr; }

IEditPopup* TEditPopupHost::PopupFor(TRvcPopupKind kind) {
  std::unique_ptr<IEditPopup>& popup = popups_[KindIndex(kind)];
  // Made at the first request for its kind and then kept. A null result is not remembered as a
  // failure, so the next request tries again.
  if (!popup) {
    popup = MakeEditPopup(kind, model_, edit_, CategoryPrompts);
    if (popup) popup->OnCloseRequested = [this] { Commit(); };
  }
  return popup.get();
}

void TEditPopupHost::Open(const TRvcPopupRequest& request) {
  // No pop-up opens on an edit the user may not change; a locked edit's
  // click was already reported by the model.
  if (model_.ReadOnly || model_.Locked()) return;
  // One pop-up at a time: what another one holds is committed first.
  if (Shown() != nullptr) Commit();
  if (request.Kind == TRvcPopupKind::ChoiceMenu) {
    ShowMenu(request);
    return;
  }
  IEditPopup* popup = PopupFor(request.Kind);
  // Null when the model is not of the type this kind needs; the request is then dropped.
  if (popup == nullptr) return;
  QWidget* window = popup->Prepare(request);
  if (window == nullptr) return;
  windows_[KindIndex(request.Kind)] = window;
  Show(*popup, *window, request);
}

void TEditPopupHost::Show(IEditPopup& popup, QWidget& window, const TRvcPopupRequest& request) {
  window.move(PlaceFor(request, window.size()));
  // Both are set before the window is shown, so events raised by showing it already find it as the
  // current one.
  shownPopup_ = &popup;
  shown_ = &window;
  window.removeEventFilter(this);
  window.installEventFilter(this);
  qApp->removeEventFilter(this);
  // The application-wide filter is what sees mouse presses in widgets outside the pop-up.
  qApp->installEventFilter(this);
  popup.Show(window);
}

void TEditPopupHost::ShowMenu(const TRvcPopupRequest& request) {
  // Only a popup-list edit has a choice menu; a request from another model does nothing.
  auto* list = dynamic_cast<TRvcPopupListEdit*>(&model_);
  if (list == nullptr) return;
  auto* menu = new QMenu(&edit_);
  menu->setObjectName(QStringLiteral("ChoiceMenu"));
  // A new menu is built for each request, and this one deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The items are copies: a choice may rebuild the model's menu.
  FillChoiceMenu(*menu, list->ChoiceMenu(), [this, list](const TRvcMenuItem& item) {
    // This runs inside a Qt signal, where an exception must not escape. Changed follows even after
    // a failure.
    RunShowingErrors(model_.Environment(), [&] { list->ChoiceClick(item); });
    Changed();
  });
  menu_ = menu;
  menu->popup(ScreenPointOf(request));
}

void TEditPopupHost::Commit() {
  // A call that arrives while ReadBack, hide or CancelMode is running returns here, so one closing
  // reads back once.
  if (committing_) return;
  committing_ = true;
  QPointer<TEditPopupHost> self(this);
  IEditPopup* popup = shownPopup_;
  QWidget* shown = shown_.data();
  // Cleared before any outside code runs: eventFilter and FocusChanged then see no open window,
  // and the hide below is not taken for the user's.
  shownPopup_ = nullptr;
  shown_ = nullptr;
  qApp->removeEventFilter(this);
  // Read back while the window still holds what the user left in it.
  RunShowingErrors(model_.Environment(), [&] {
    if (popup != nullptr) popup->ReadBack();
  });
  if (shown != nullptr) shown->hide();
  // A separate guarded call, so the model leaves its pop-up mode even when the read-back failed.
  RunShowingErrors(model_.Environment(), [&] { model_.CancelMode(); });
  // The calls above may end in the destruction of this host. self is null then, and no member may
  // be touched.
  if (!self) return;
  committing_ = false;
  Changed();
}

void TEditPopupHost::Changed() {
  if (OnModelChanged) OnModelChanged();
}

bool TEditPopupHost::eventFilter(QObject* watched, QEvent* event) {
  QWidget* shown = shown_.data();
  // The filter sees the events of the whole application, so it leaves at once when no window is
  // open.
  if (shown == nullptr) return false;
  if (watched == shown && event->type() == QEvent::Hide) {
    // Hidden by itself (a day clicked, a category used) or by the platform.
    Commit();
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* target = static_cast<QWidget*>(watched);
    // A click outside the pop-up (and outside the pop-up's own windows).
    if (!Within(target, shown) && !shown->frameGeometry().contains(mouse->globalPosition().toPoint())) Commit();
  }
  // The press is not consumed: a click that closes the pop-up still reaches the widget it hit.
  return false;
}

void TEditPopupHost::FocusChanged(QWidget*, QWidget* now) {
  // A null widget means that no widget of this application has the focus, for instance after a
  // switch to another program; the pop-up stays open.
  if (Shown() == nullptr || now == nullptr) return;
  // A question the pop-up asks (a modal box) leaves it open.
  if (QApplication::activeModalWidget() != nullptr) return;
  // Focus may return to the edit itself without closing its pop-up.
  if (Holds(now) || now == &edit_) return;
  Commit();
}

std::unique_ptr<IEditPopup> MakeEditPopup(TRvcPopupKind kind, TRvcEdit& model, QWidget& edit,
                                          TDialogPrompts* categoryPrompts) {
  // Each kind goes with one model type. A mismatch falls through to null, which Open treats as
  // nothing to show.
  switch (kind) {
    case TRvcPopupKind::Calendar:
      if (auto* calendar = dynamic_cast<TRvcCalendarEditBase*>(&model)) return MakeCalendarPopup(*calendar, edit);
      break;
    case TRvcPopupKind::Categories:
      if (auto* category = dynamic_cast<TrvcCategoryEdit*>(&model))
        return MakeCategoryPopup(*category, edit, categoryPrompts);
      break;
    case TRvcPopupKind::CheckList:
      if (auto* multi = dynamic_cast<TRvcMultiSelectEdit*>(&model)) return MakeCheckListPopup(*multi, edit);
      break;
    case TRvcPopupKind::FabricGrid:
      if (auto* fabric = dynamic_cast<TRvcKWXFabricEdit*>(&model)) return MakeFabricPopup(*fabric, edit);
      break;
    case TRvcPopupKind::PointForm:
      if (auto* points = dynamic_cast<TRvcPointFormEdit*>(&model)) return MakePointFormPopup(*points, edit);
      break;
    case TRvcPopupKind::ChoiceMenu: break;  // the host's own menu
  }
  return nullptr;
}

}  // namespace rv
