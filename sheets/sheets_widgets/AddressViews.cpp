/*
 * Shows an address model on screen, as a grid of rows or as one line, and turns mouse presses into
 * model calls, a context menu or the address pick list. The model's OnRepaint leads to Refresh,
 * which reads placement, font and enabled state again before painting. The label view inherits all
 * of this and replaces only the content painting and the press handling. The pick list is made
 * once per view, and its callbacks hand the user's choice back to the model and then refresh.
 * Menus and model calls may end the view's life, so a QPointer is tested before the view is
 * touched again.
 */
#include "sheets/sheets_widgets/AddressViews.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/sheets_widgets/ControlPaint.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/PopupMenuView.h"
#include "sheets/sheets_widgets/SheetFonts.h"

namespace rv {

namespace {

constexpr int kTextInset = 2;

// With no primary screen, placement still gets an area to work with: 1024 x 768 at the origin.
QRect PrimaryScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The clipboard takes one "\n" per line break.
QString ClipboardText(const std::string& text) { return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// These commands end at the clipboard, which the view handles itself; the grid passes any other
// command to the model's menu.
bool IsCopyCommand(TRVPopupCommand command) {
  return command == TRVPopupCommand::AddressCopyLine || command == TRVPopupCommand::AddressCopyBlock ||
         command == TRVPopupCommand::AddressCopyAll;
}

}  // namespace

TrvcAddressGridView::TrvcAddressGridView(TrvcAddressGrid& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  setFocusPolicy(Qt::ClickFocus);
  ScreenArea = PrimaryScreenArea;
  OnExecMenu = [this](const TRVPopupMenu& menu, const QPoint& at) { return ExecPopupMenu(menu, at, this); };
  model_.OnRepaint = [this](TrvcAddressGrid*) { Refresh(); };
  Refresh();
}

// The callback set in the constructor captures this view, so it must not stay in a model that
// lives on.
TrvcAddressGridView::~TrvcAddressGridView() { model_.OnRepaint = nullptr; }

// The font is set only when it differs, which spares Qt the font change handling on each of the
// frequent refreshes.
void TrvcAddressGridView::Refresh() {
  ShowPlacement(*this, model_);
  const QFont shownFont = SheetFont(model_.Font, model_.Environment().PixelsPerInchY);
  if (font() != shownFont) setFont(shownFont);
  setEnabled(model_.Enabled);
  update();
}

// The frame comes last so that the content cannot cover it. drawRect with a thin pen reaches one
// pixel past the rectangle's size, hence the -1: a view 240 wide gets its right edge at x = 239.
void TrvcAddressGridView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintContent(painter);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TrvcAddressGridView::PaintContent(QPainter& painter) {
  for (int row = 0; row < model_.GetRowCount(); ++row) PaintRow(painter, row);
}

// The height is kept at 1 or more, as in Pressed, so that painting and hit testing agree on the
// rows. One pixel column between the cells stays unfilled: with LabelWidth 80 in a view 240 wide,
// the caption covers x 0 to 79 and the value 81 to 239.
void TrvcAddressGridView::PaintRow(QPainter& painter, int row) {
  const int height = std::max(model_.RowHeight, 1);
  const int top = row * height;
  const QRect caption(0, top, model_.LabelWidth, height);
  painter.fillRect(caption, ShownColor(clMoneyGreen));
  painter.setPen(Qt::black);
  const std::string captionText = model_.CaptionCellText(row);
  if (!captionText.empty())
    painter.drawText(caption.adjusted(0, kTextInset, -kTextInset, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     ToQString(captionText));
  const QRect value(model_.LabelWidth + 1, top, width() - model_.LabelWidth - 1, height);
  const TColor background = model_.ValueCellColor(row);
  painter.fillRect(value, ShownColor(background));
  // Values are text, never markup.
  painter.drawText(value.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   ToQString(model_.ValueCellText(row)));
  // The marker is 6 pixels wide, so starting at width - 8 keeps it clear of the frame.
  if (!model_.FixedData() && (row == 0 || row == model_.ContactRow()))
    PaintMarker(painter, width() - 8, top + 2, background);
}

void TrvcAddressGridView::PaintMarker(QPainter& painter, int left, int top, TColor background) {
  PaintPopupMarker(painter, QPoint(left, top), ShownColor(background));
}

void TrvcAddressGridView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Pressed(event);
}

// A left press on a locked grid that is not read-only takes no focus and goes to OnLockedClick. A
// right press opens the menu even when locked, but not below the last row. With rows 13 high, y =
// 30 falls in row 2.
void TrvcAddressGridView::Pressed(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int row = at.y() / std::max(model_.RowHeight, 1);
  const bool left = event->button() == Qt::LeftButton;
  if (!model_.Locked() || !left || model_.ReadOnly) setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::RightButton) {
    if (row < model_.GetRowCount()) ShowContextMenu(row, event->globalPosition().toPoint());
    return;
  }
  if (!left) return;
  if (model_.Locked()) {
    if (!model_.ReadOnly && model_.OnLockedClick) model_.OnLockedClick(&model_);
    return;
  }
  // Starts false, so a model call that ends in an error opens nothing.
  bool opens = false;
  RunShowingErrors(model_.Environment(), [&] { opens = at.x() > model_.LabelWidth && model_.RowOpensPopup(row); });
  if (opens) ShowAddressPopup(row, true);
}

// The menu is built first, then shown, then acted on. The view may be destroyed while the menu is
// open or while the command runs, so self is tested after both.
void TrvcAddressGridView::ShowContextMenu(int row, const QPoint& screenPoint) {
  QPointer<TrvcAddressGridView> self(this);
  if (!RunShowingErrors(model_.Environment(), [&] { model_.BuildPopupMenu(row); })) return;
  const TRVPopupCommand chosen = OnExecMenu(model_.PopupMenu(), screenPoint);
  if (!self) return;
  if (IsCopyCommand(chosen)) {
    QApplication::clipboard()->setText(ClipboardText(model_.CopyText(chosen)));
    return;
  }
  RunShowingErrors(model_.Environment(), [&] { model_.PopupMenu().Run(chosen); });
  if (self) Refresh();
}

void TrvcAddressGridView::ShowAddressPopup(int row, bool allowEdit) {
  const SheetEnvironment& env = model_.Environment();
  if (!popup_) {
    // Made without a parent, so the unique_ptr is its sole owner.
    popup_ = std::make_unique<TRVAddressDlg>(env, nullptr);
    popup_->ScreenArea = [this] { return ScreenArea(); };
    // Local to this call, so each callback keeps its own copy of it.
    auto run = [this](auto operation) {
      QPointer<TrvcAddressGridView> self(this);
      RunShowingErrors(model_.Environment(), operation);
      if (self) Refresh();
    };
    popup_->OnAddressChosen = [this, run](const TRVAddressInfo& a) { run([&] { model_.AddressChosen(a); }); };
    popup_->OnAddressEdited = [this, run](TRVAddressInfo& a) { run([&] { model_.AddressEdited(a); }); };
    popup_->OnAddressDeleted = [this, run](const TRVAddressInfo& a) { run([&] { model_.AddressDeleted(a); }); };
  }
  if (popup_->isVisible()) return;
  if (model_.Locked() && model_.OnLockedClick) {
    model_.OnLockedClick(&model_);
    return;
  }
  const QRect screen = ScreenArea();
  // Puts the pop-up at the view's right edge, raised by ListTop so that the list itself, not the
  // window's top, lines up with the row.
  QPoint at = mapToGlobal(QPoint(width(), row * model_.RowHeight - popup_->ListTop()));
  bool hoverOnRight = true;
  // QRect::right() is the last pixel inside, hence the + 1. On overflow the pop-up moves left
  // until its right edge is LabelWidth + 2 pixels into the view: a view at x = 560, 240 wide with
  // LabelWidth 80, gives 800, and a 276 wide pop-up moves by 158 + 276 to 366, ending at 642.
  if (at.x() + popup_->width() > screen.right() + 1) {
    at.rx() -= (width() - model_.LabelWidth - 2) + popup_->width();
    hoverOnRight = false;
  }
  // Must come before CompanyList and ContactList are read below.
  RunShowingErrors(env, [&] { model_.FetchLists(); });
  // On a screen 768 high, a pop-up 255 high wanted at y = 600 moves up to 513.
  if (at.y() + popup_->height() > screen.bottom() + 1) at.setY(screen.bottom() + 1 - popup_->height());
  // Without lists the pick list offers only its blank entry.
  static const TRVAddressList kNoAddresses;
  const bool company = model_.IsCompanyRow(row);
  if (company) {
    TGUID current;
    TryStringToGUID(model_.CompanyLink().GetDataString(), current);
    const TRVAddressList& list = model_.CompanyList() ? *model_.CompanyList() : kNoAddresses;
    popup_->ShowFor(at, list, allowEdit, akCompany, hoverOnRight, MakeCompanyTypeGUID(model_.CompanyType), current);
    return;
  }
  // The company's ID is the parent of the contact list, so without a valid company no contact list
  // opens.
  if (row != model_.ContactRow() || !model_.IsValidCompanyText(model_.CompanyLink().GetDataString())) return;
  TGUID companyID, current;
  TryStringToGUID(model_.CompanyLink().GetDataString(), companyID);
  TryStringToGUID(model_.ContactLink().GetDataString(), current);
  const TRVAddressList& list = model_.ContactList() ? *model_.ContactList() : kNoAddresses;
  popup_->ShowFor(at, list, allowEdit, akContact, hoverOnRight, companyID, current);
}

// Only hides the pop-up; it is kept for the next opening.
void TrvcAddressGridView::CancelMode() {
  if (popup_ && popup_->isVisible()) popup_->hide();
}

void TrvcAddressGridView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TrvcAddressGridView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// --- the one-line label ----------------------------------------------------------------

TrvcAddressLabelView::TrvcAddressLabelView(TrvcEnterpriseAddressLabel& model, QWidget* parent)
    : TrvcAddressGridView(model, parent) {}

void TrvcAddressLabelView::PaintContent(QPainter& painter) {
  // The cast holds because the constructor accepts no other kind of model.
  auto& label = static_cast<TrvcEnterpriseAddressLabel&>(Model());
  painter.fillRect(rect(), ShownColor(label.BackgroundColor()));
  if (!label.FixedData()) PaintMarker(painter, width() - 8, 2, label.BackgroundColor());
  painter.setPen(Qt::black);
  painter.drawText(rect().adjusted(kTextInset, kTextInset, -10, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   ToQString(label.GetAddressLine()));
}

// Unlike the grid, a read-only label ignores both buttons, and a locked one reports any button to
// OnLockedClick. The left button opens the list for row 0 with editing off.
void TrvcAddressLabelView::Pressed(QMouseEvent* event) {
  TrvcAddressGrid& label = Model();
  if (label.ReadOnly) return;
  if (label.Locked()) {
    if (label.OnLockedClick) label.OnLockedClick(&label);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    ShowAddressPopup(0, false);
  } else if (event->button() == Qt::RightButton) {
    QPointer<TrvcAddressGridView> self(this);
    if (!RunShowingErrors(label.Environment(), [&] { label.PopupMenu().BuildFor(&label, &label.CompanyLink(), 0); }))
      return;
    const TRVPopupCommand chosen = OnExecMenu(label.PopupMenu(), event->globalPosition().toPoint());
    if (!self) return;
    RunShowingErrors(label.Environment(), [&] { label.PopupMenu().Run(chosen); });
    if (self) Refresh();
  }
}

}  // namespace rv
