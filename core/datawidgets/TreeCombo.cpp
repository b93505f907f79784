/*
 * Shows the current choice in a framed box and opens a tree below it as the drop-down list. The
 * base class handles look, clicks and painting, and reads from the tree's model whether the list
 * is open. The retailer and product combos put callbacks on that model: a selection made in the
 * tree comes back through them, changes the box's look and is passed to the combo's own handler.
 */
#include "core/datawidgets/TreeCombo.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

TRVTreeCombo::TRVTreeCombo(QWidget* parent) : QFrame(parent) {
  resize(270, 21);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
  // Lets Qt fill the box with the palette's Window colour, which SetLook sets.
  setAutoFillBackground(true);
  SetLook(TRVComboLook{});
}

void TRVTreeCombo::SetImageList(QList<QPixmap> images) {
  images_ = std::move(images);
  update();
}

void TRVTreeCombo::SetLook(const TRVComboLook& look) {
  // Kept because painting reads the caption from it; colours and strike-out travel through the
  // palette and font instead.
  look_ = look;
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorFromBGR(look.Color));
  p.setColor(QPalette::WindowText, ColorFromBGR(look.FontColor));
  setPalette(p);
  QFont f = font();
  f.setStrikeOut(look.StrikeOut);
  setFont(f);
  update();
}

void TRVTreeCombo::Click() {
  if (!tree_) return;
  TRVTreeModel& model = tree_->TreeModel();
  // A click on an open list closes it, so the box works as a toggle.
  if (model.DroppedDown) {
    model.CloseDropDown();
    return;
  }
  // Gives the owner the chance to fill the tree before the test for emptiness. The tree is tested
  // again because the handler may have changed it; with no nodes nothing opens.
  if (model.OnGetItems) model.OnGetItems();
  if (!tree_ || model.Nodes().Empty()) return;
  // Just below the box, in the coordinates of the tree's parent.
  const QPoint below = mapToGlobal(QPoint(0, height()));
  // With the box's lower left at global (100, 221) and the parent's origin at (90, 150), the list
  // opens at (10, 71). A tree without a parent is a window and takes global coordinates.
  const QPoint topLeft = tree_->parentWidget() ? tree_->parentWidget()->mapFromGlobal(below) : below;
  tree_->ShowDropDown(topLeft, width());
  update();
}

void TRVTreeCombo::CloseUp() {
  if (tree_) tree_->TreeModel().CloseDropDown();
  // The arrow's lit image depends on DroppedDown, so closing needs a repaint.
  update();
}

void TRVTreeCombo::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Releasing outside the box abandons the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TRVTreeCombo::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  hot_ = true;
  update();
}

void TRVTreeCombo::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  hot_ = false;
  update();
}

void TRVTreeCombo::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  int arrowWidth = 0;
  if (!images_.isEmpty()) {
    const bool lit = hot_ || (tree_ && tree_->TreeModel().DroppedDown);
    // Image 1 is the lit arrow; a list with a single image uses it for both states.
    const QPixmap& arrow = images_[lit && images_.size() > 1 ? 1 : 0];
    arrowWidth = arrow.width();
    painter.drawPixmap(width() - arrowWidth, 1, arrow);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  // Keeps the caption clear of the arrow; without images the width is 0 and the text gets the
  // whole inside of the frame.
  const QRect textRect = contentsRect().adjusted(0, 0, -arrowWidth, 0);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                   ToQString(look_.Caption));
}

// ---- Retailer combo --------------------------------------------------------

TRVRetailerCombo::~TRVRetailerCombo() {
  // The model's callbacks capture this combo, so they must be cleared if the tree outlives it.
  if (retailerTree_) {
    retailerTree_->Model().OnSelectRetailer = nullptr;
    retailerTree_->Model().OnSetLastQuote = nullptr;
  }
}

void TRVRetailerCombo::SetRVRetailerTree(TRVRetailerTree* tree) {
  retailerTree_ = tree;
  SetTree(tree);
  if (!tree) return;
  TRVRetailerTreeModel& model = tree->Model();
  model.OnSelectRetailer = [this](TRVQuoteInfo* sheet) { SheetSelected(sheet); };
  // The handler is looked up at each call, so the owner may set or change OnSetLastQuote after the
  // tree is attached.
  model.OnSetLastQuote = [this](TRVQuoteInfo* sheet) {
    if (OnSetLastQuote) OnSetLastQuote(sheet);
  };
  model.IsDropDown = true;
  model.DisplayCount = 15;
}

void TRVRetailerCombo::SheetSelected(TRVQuoteInfo* sheet) {
  // A null sheet leaves the box as it was and is not reported, unlike a null product in the
  // product combo.
  if (!sheet || !retailerTree_) return;
  SetLook(RetailerComboLook(*sheet, retailerTree_->Model().ShowCompany));
  if (OnSelectRetailer) OnSelectRetailer(sheet);
  // Comes last, so the owner's handler runs with the filter text still in place.
  retailerTree_->Model().SetFilterText("");
}

// ---- Product combo ---------------------------------------------------------

TRVProductCombo::~TRVProductCombo() {
  // As in the retailer combo, these callbacks hold a pointer to this object and must not survive
  // it.
  if (productTree_) {
    productTree_->Model().OnGetItems = nullptr;
    productTree_->Model().OnSelectProduct = nullptr;
    productTree_->Model().OnDeleteProduct = nullptr;
  }
}

void TRVProductCombo::SetRVProductTree(TRVProductTree* tree) {
  productTree_ = tree;
  SetTree(tree);
  if (!tree) return;
  TRVProductTreeModel& model = tree->Model();
  // Click calls the model's OnGetItems, which this passes on to the combo's owner so the products
  // can be loaded before the list opens.
  model.OnGetItems = [this] {
    if (OnGetItems) OnGetItems();
  };
  model.OnSelectProduct = [this](std::shared_ptr<TRVProduct> product, bool forceReload) {
    ProductSelected(std::move(product), forceReload);
  };
  // Here the parameter model is the model number text and hides the tree model of the same name
  // outside.
  model.OnDeleteProduct = [this](bool fromMaster, const std::string& model, const std::string& dash) {
    if (OnDeleteProduct) OnDeleteProduct(fromMaster, model, dash);
  };
  model.IsDropDown = true;
  model.DisplayCount = 15;
}

void TRVProductCombo::ProductSelected(std::shared_ptr<TRVProduct> product, bool forceReload) {
  // Without a tree this counts as having no nodes. The look depends on it as well as on the
  // product, which may be null.
  const bool hasNodes = productTree_ && !productTree_->Model().Nodes().Empty();
  SetLook(ProductComboLook(product.get(), hasNodes));
  // The product is moved away here, so the look has to be made from it first. A null product is
  // passed on too.
  if (OnSelectProduct) OnSelectProduct(std::move(product), forceReload);
}

}  // namespace rv
