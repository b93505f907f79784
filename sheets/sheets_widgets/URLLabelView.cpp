/*
 * Keeps a label widget in step with its model. The constructor and the model's OnRepaint callback
 * both run Refresh, which copies the model's state into the widget; clicks go the other way, to
 * the model's Click. The view only borrows the model, which must outlive it.
 */
#include "sheets/sheets_widgets/URLLabelView.h"

#include <QApplication>

#include "core/widgets/QtText.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/SheetFonts.h"

namespace rv {

namespace {

// The one cursor number Refresh treats apart; others show as the arrow.
constexpr int crHandPoint = -21;

// The wait cursor for as long as it lives.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore twice.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TNorvURLLabelView::TNorvURLLabelView(TNorvURLLabel& model, QWidget* parent)
    : TNorvWindowedLabel(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  model_.OnRepaint = [this](TNorvURLLabel*) { Refresh(); };
  connect(this, &TNorvWindowedLabel::Clicked, this, &TNorvURLLabelView::Clicked);
  Refresh();
}

// The callback captures this; left in place, the model's next repaint would call into a destroyed
// view.
TNorvURLLabelView::~TNorvURLLabelView() { model_.OnRepaint = nullptr; }

TRvcControl& TNorvURLLabelView::ControlModel() const { return model_; }

void TNorvURLLabelView::Refresh() {
  const QRect bounds(model_.Left, model_.Top, model_.Width, model_.Height);
  if (geometry() != bounds) setGeometry(bounds);
  const QFont shown = SheetFont(model_.Font, model_.Environment().PixelsPerInchY);
  if (font() != shown) setFont(shown);
  // The casts need the model's numbers and the widget's enums to count alike.
  SetAlignment(static_cast<TAlignment>(model_.Alignment));
  SetLayout(static_cast<TTextLayout>(model_.Layout));
  SetShowAccelChar(model_.ShowAccelChar);
  SetTransparent(model_.Transparent);
  SetWordWrap(model_.WordWrap);
  SetAutoSize(model_.AutoSize);
  SetCaption(model_.Caption);
  setCursor(model_.Cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QString tip = model_.ShowHint ? ToQString(model_.Hint) : QString();
  if (toolTip() != tip) setToolTip(tip);
  // Equal values mean a mismatch here. isHidden() reports the widget's own state, while
  // isVisible() would also be false under a hidden parent.
  if (isHidden() == model_.Visible) setVisible(model_.Visible);
  update();
}

void TNorvURLLabelView::Clicked() {
  const TWaitCursor wait;
  RunShowingErrors(model_.Environment(), [this] { model_.Click(); });
}

}  // namespace rv
