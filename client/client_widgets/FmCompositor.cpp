/*
 * Lets the user gather pictures in a list and compose them in a view beside it. Pictures enter
 * through AddPicture, which only lists them, or LoadPictureFile, which also puts them into
 * composite_. From the list they reach composite_ by a drop or by AddAllPictures, both followed by
 * Arrange. Changes to composite_ come back through OnChange to CompositionChanged, which repaints
 * the view and switches the create button. listed_ and the rows of picList_ run in parallel, so
 * they must be filled and emptied together.
 */
#include "client/client_widgets/FmCompositor.h"

#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "client/client_widgets/CompositeImageView.h"
#include "core/base/DebugTrace.h"
#include "core/pictures/Pictures.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

constexpr int kPictureRole = Qt::UserRole + 1;

// The list of candidates: each entry's picture scaled into the area above
// its caption strip; entries drag as their row.
class TPictureList : public QListWidget {
public:
  using QListWidget::QListWidget;

protected:
  // The drag carries just the row number as text, so row 3 travels as "3". On a drop the view's
  // OnDropPicture hands a row to AddListedPicture, which looks the picture up in listed_.
  void startDrag(Qt::DropActions) override {
    QListWidgetItem* item = currentItem();
    if (!item) return;
    auto* mime = new QMimeData;
    mime->setData(TCompositeImageView::kPictureMime, QByteArray::number(row(item)));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }
};

class TPictureItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // One height for every row, which is what lets the list use uniform item sizes. UpdateItemHeight
  // replaces this starting value.
  int ItemHeight = 80;

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, ItemHeight}; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The view uses the same painter for further rows, so pen and render hints are put back at the
    // end.
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->fillRect(r, focused ? QColor(Qt::blue) : selected ? QColor(135, 206, 235) : QColor(Qt::white));
    const int captionHeight = option.fontMetrics.height() + 4;
    // With a row 200 wide and 150 high at the origin and a font height of 16, the caption strip is
    // 20 high and covers y 129 to 148. The picture area is then 196 by 127 and ends at y 128, just
    // above the strip, while y 149 is left for the separator line.
    const QRect area = r.adjusted(2, 2, -2, -captionHeight - 1);
    const QImage picture = index.data(kPictureRole).value<QImage>();
    if (!picture.isNull() && area.width() > 0 && area.height() > 0) {
      // Fits the picture whole, enlarging small ones too, and centres it. An 800 by 600 picture in
      // an area of 196 by 127 becomes 169 by 127 and starts 13 pixels in from the area's left
      // edge.
      const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
      const QRect target(area.left() + (area.width() - fitted.width()) / 2,
                         area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(target, picture);
    }
    const QRect caption(r.left(), r.bottom() - captionHeight, r.width(), captionHeight);
    // The strip is painted white over the row colour, so the black caption stays readable on a
    // selected or focused row.
    painter->fillRect(caption, Qt::white);
    painter->setPen(Qt::black);
    painter->drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width() - 4));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (focused) {
      painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
      painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }
};

QSlider* TrackBar(int low, int high, int position, QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  // The range has to come before the value: a slider clamps to its current range, and the default
  // upper end of 99 would cut the aspect's 133.
  bar->setRange(low, high);
  bar->setValue(position);
  bar->setTickInterval(5);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setFixedWidth(160);
  return bar;
}

}  // namespace

TfmCompositor::TfmCompositor(int maximumResolution, QWidget* parent)
    : QDialog(parent), maximumResolution_(maximumResolution) {
  setWindowTitle(QStringLiteral("Compositor"));
  resize(860, 560);

  auto* tools = new QWidget(this);
  auto* toolsLayout = new QHBoxLayout(tools);
  toolsLayout->setContentsMargins(5, 3, 5, 3);
  toolsLayout->addWidget(new QLabel(QStringLiteral("Narrower"), tools));
  tbAspect_ = TrackBar(50, 200, kAspectDefault, tools);
  tbAspect_->setObjectName("tbAspect");
  toolsLayout->addWidget(tbAspect_);
  toolsLayout->addWidget(new QLabel(QStringLiteral("Wider"), tools));
  toolsLayout->addSpacing(20);
  toolsLayout->addWidget(new QLabel(QStringLiteral("Zoom"), tools));
  tbZoom_ = TrackBar(10, 200, 50, tools);
  tbZoom_->setObjectName("tbZoom");
  toolsLayout->addWidget(tbZoom_);
  toolsLayout->addStretch(1);
  btnLoad_ = new QPushButton(QStringLiteral("Load Additional Files"), tools);
  toolsLayout->addWidget(btnLoad_);

  auto* listPanel = new QWidget(this);
  auto* listLayout = new QVBoxLayout(listPanel);
  listLayout->setContentsMargins(0, 0, 0, 0);
  picList_ = new TPictureList(listPanel);
  picList_->setObjectName("picList");
  picList_->setItemDelegate(new TPictureItemDelegate(picList_));
  picList_->setDragEnabled(true);
  picList_->setSelectionMode(QAbstractItemView::SingleSelection);
  picList_->setUniformItemSizes(true);
  picList_->setContextMenuPolicy(Qt::CustomContextMenu);
  listLayout->addWidget(picList_, 1);
  lblFailed_ = new QLabel(listPanel);
  lblFailed_->setObjectName("lblFailed");
  lblFailed_->setWordWrap(true);
  lblFailed_->setStyleSheet(QStringLiteral("color: #b00000"));
  lblFailed_->hide();
  listLayout->addWidget(lblFailed_);

  // The view works on the same composite_ that the form fills, so the form only has to ask for a
  // repaint after a change.
  view_ = new TCompositeImageView(composite_, this);
  view_->setObjectName("Composite");
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->OnDropPicture = [this](int row) { AddListedPicture(row); };

  auto* split = new QSplitter(this);
  split->addWidget(listPanel);
  split->addWidget(view_);
  split->setStretchFactor(1, 3);
  split->setSizes({200, 640});

  btnCreate_ = new QPushButton(QStringLiteral("Create Picture"), this);
  btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  btnCreate_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnCreate_);
  buttons->addSpacing(5);
  buttons->addWidget(btnCancel_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tools);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  puComposite_ = new QMenu(this);
  // Must stay the first action of this menu, because CompositePopup switches the entry at index 0.
  puComposite_->addAction(QStringLiteral("Remove All Pictures"), this, &TfmCompositor::RemoveAllPictures);
  puComposite_->addAction(QStringLiteral("Load Additional Pictures"), this, &TfmCompositor::LoadAdditionalPictures);
  puPicList_ = new QMenu(this);
  // Must stay the first action of this menu, because ListPopup switches the entry at index 0.
  puPicList_->addAction(QStringLiteral("Add All Pictures"), this, &TfmCompositor::AddAllPictures);
  puPicList_->addAction(QStringLiteral("Load Additional Pictures"), this, &TfmCompositor::LoadAdditionalPictures);

  connect(btnCreate_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnLoad_, &QPushButton::clicked, this, &TfmCompositor::LoadAdditionalPictures);
  // The bar counts in hundredths, so 133 stands for an aspect of 1.33.
  connect(tbAspect_, &QSlider::valueChanged, this, [this](int value) { composite_.SetTargetAspect(value / 100.0); });
  connect(tbZoom_, &QSlider::valueChanged, this, &TfmCompositor::UpdateItemHeight);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { CompositePopup()->popup(view_->mapToGlobal(at)); });
  connect(picList_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ListPopup()->popup(picList_->mapToGlobal(at)); });
  // Hooked up only now because CompositionChanged uses the button and the view made above. The
  // direct call below sets the button's first state whether or not setting the aspect reports a
  // change.
  composite_.OnChange = [this] { CompositionChanged(); };
  composite_.SetTargetAspect(kAspectDefault / 100.0);
  CompositionChanged();
  UpdateItemHeight();
}

// Members and child widgets are destroyed after this body, so the callback is cut first: a change
// reported during that time would otherwise reach a form already half gone.
TfmCompositor::~TfmCompositor() { composite_.OnChange = nullptr; }

void TfmCompositor::CompositionChanged() {
  // Nothing to create from an empty composition.
  btnCreate_->setEnabled(!composite_.Bounds().isEmpty());
  view_->update();
}

void TfmCompositor::UpdateItemHeight() {
  // The cast relies on the constructor having installed this very delegate type; another delegate
  // on the list would make it undefined behaviour.
  auto* delegate = static_cast<TPictureItemDelegate*>(picList_->itemDelegate());
  const int captionHeight = 4 + picList_->fontMetrics().height();
  // The zoom is a percentage of the list's width. At a viewport width of 190, a zoom of 50 and a
  // font height of 16 this gives 95 + 20 = 115. The caption part must match captionHeight in the
  // delegate's paint, or the picture area no longer follows the zoom.
  delegate->ItemHeight = static_cast<int>(std::lround(picList_->viewport()->width() * tbZoom_->value() / 100.0)) + captionHeight;
  // The view keeps the row positions it has laid out, so a new ItemHeight takes effect only after
  // a fresh layout.
  picList_->doItemsLayout();
  picList_->viewport()->update();
}

void TfmCompositor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The list gets its real width from the layout, so the height worked out in the constructor is
  // redone here. The aspect is taken from the bar again as well.
  composite_.SetTargetAspect(tbAspect_->value() / 100.0);
  UpdateItemHeight();
}

void TfmCompositor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  UpdateItemHeight();
}

void TfmCompositor::AddPicture(const QImage& graphic, const std::string& name) {
  if (graphic.isNull()) return;
  // Picture and list item are appended together, which keeps row i of the list equal to
  // listed_[i]. Names are not compared, so the same name can stand in several rows.
  listed_.push_back({graphic, name});
  auto* item = new QListWidgetItem(ToQString(name));
  item->setData(kPictureRole, graphic);
  picList_->addItem(item);
}

bool TfmCompositor::LoadPictureFile(const std::string& fileName) {
  try {
    TRVPicture picture;
    // The rv:: is needed because the member of the same name hides the free function. A non-zero
    // result and a picture without pixels both end in the catch below.
    if (rv::LoadPictureFile(fileName, picture) != 0 || picture.Graphic.isNull() || picture.Graphic.height() <= 0)
      throw ERVPictureError("no picture in the file");
    LimitGraphicSize(picture.Graphic, maximumResolution_, maximumResolution_);
    // The picture is encoded and decoded again, so the list and the composition hold the pixels as
    // JPEG leaves them, without transparency. The size limit comes first so that the encoder works
    // on the reduced picture.
    const std::string jpeg = EncodeJPEG(picture.Graphic, 85);
    QImage stored = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()), "JPEG");
    if (stored.isNull()) throw ERVPictureError("the picture did not convert to JPEG");
    // The caption drops the folder and the last extension: "pics/barn.v2.png" becomes "barn.v2". A
    // failed file is listed with its extension.
    const std::string name = std::filesystem::path(fileName).stem().string();
    AddPicture(stored, name);
    // Arrange is left to the caller, so a batch is arranged once after its last file.
    composite_.Add(stored, name);
    return true;
  } catch (const std::exception& e) {
    Norv_DebugStr("Compositor: " + fileName + " not loaded: " + e.what());
    failed_.push_back(std::filesystem::path(fileName).filename().string());
    ShowFailed();
    return false;
  }
}

void TfmCompositor::LoadPictureFiles(const std::vector<std::string>& fileNames) {
  // The result is not needed here: a file that fails has already been recorded in failed_, and the
  // loop goes on with the next one.
  for (const std::string& file : fileNames) LoadPictureFile(file);
  composite_.Arrange();
}

// Builds the text from the whole of failed_, which grows over successive loads until Clear empties
// it; with no failures the label is hidden.
void TfmCompositor::ShowFailed() {
  QString text = QStringLiteral("Not loaded:");
  for (const std::string& file : failed_) text += "\n" + ToQString(file);
  lblFailed_->setText(text);
  lblFailed_->setVisible(!failed_.empty());
}

void TfmCompositor::LoadAdditionalPictures() {
  std::vector<std::string> files;
  if (OnChooseFiles) {
    files = OnChooseFiles(this);
  } else {
    for (const QString& file : QFileDialog::getOpenFileNames(
             this, QStringLiteral("Load Alternate Pictures"), QString(),
             QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)")))
      files.push_back(FromQString(file));
  }
  // A cancelled choice gives an empty list and leaves the present arrangement alone.
  if (!files.empty()) LoadPictureFiles(files);
}

void TfmCompositor::Clear() {
  composite_.Clear();
  listed_.clear();
  picList_->clear();
  failed_.clear();
  ShowFailed();
}

void TfmCompositor::AddAllPictures() {
  // Emptied first so that pictures already placed are not added twice: with three listed and two
  // of them placed, the result is three, not five.
  composite_.Clear();
  for (const TListed& entry : listed_) composite_.Add(entry.Graphic, entry.Name);
  composite_.Arrange();
}

// The list keeps its entries, so the pictures can be added again without loading the files.
void TfmCompositor::RemoveAllPictures() {
  composite_.Clear();
  view_->update();
}

void TfmCompositor::AddListedPicture(int row) {
  // The row comes from drop data, so it is checked before it indexes listed_; anything outside the
  // list is ignored.
  if (row < 0 || row >= ListedCount()) return;
  composite_.Add(listed_[static_cast<std::size_t>(row)].Graphic);
  composite_.Arrange();
}

QMenu* TfmCompositor::CompositePopup() {
  // Set on every opening, since the count may have changed since the menu was last shown.
  puComposite_->actions().at(0)->setEnabled(composite_.Count() > 0);
  return puComposite_;
}

QMenu* TfmCompositor::ListPopup() {
  // Offered while there is something listed to add.
  puPicList_->actions().at(0)->setEnabled(!listed_.empty());
  return puPicList_;
}

}  // namespace rv
