/*
 * Lets the user settle, product by product, whether the local or the server version is kept.
 * Showing the dialog groups Products by BuildSyncGroups and gives each group a header panel and a
 * grid; both paint straight from the TSyncGroup they refer to. Clicks come back through
 * ToggleGroup, ChooseGroup and ClickCell, which change the group or the Checked flag of a row's
 * product and then ask for a repaint. Checked means that the local version is kept, and "Update
 * Server" cuts Products down by that flag. The index of a group is also the index of its panel and
 * its grid.
 */
#include "client/client_widgets/DlgSyncProducts.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "client/client_widgets/QuoteStatusImages.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

const QColor kPanelColour(0xED, 0xED, 0xE7);   // 15199725
const QColor kChosenColour(0xFF, 0xFF, 0x40);  // $40FFFF
const QColor kOlive(0x80, 0x80, 0x00);
const QColor kCream(0xF0, 0xFB, 0xFF);
constexpr int kRowHeight = 18;
constexpr int kColumnWidths[] = {24, 224, 168, 168, 31};
// 32000 / 18 gives 1777 rows. A grid up to that length is shown whole and a longer one gets its
// own scroll bar, see FillGrid.
constexpr int kMaxFullRows = 32000 / kRowHeight;

// The dialog's own small images: the sides, the magnifying glass, the
// group's open and closed marks.
QPixmap SideIcon(bool local) {
  QPixmap image(14, 14);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(local ? QColor(0x30, 0x80, 0x30) : QColor(0x30, 0x50, 0xA0));
  p.setPen(Qt::black);
  if (local)
    p.drawRect(2, 3, 10, 7);  // a computer's screen
  else
    p.drawRect(4, 1, 6, 12);  // a server's tower
  return image;
}

QPixmap Magnifier() {
  QPixmap image(14, 14);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(0xCC, 0xEE, 0xFF));
  p.drawEllipse(1, 1, 8, 8);
  p.setPen(QPen(Qt::black, 2.5));
  p.drawLine(8, 8, 12, 12);
  return image;
}

// The grid's cells, drawn from the group's rows: the version the server
// keeps is filled yellow with an olive frame, the rows of a range are
// cream, the magnifying glass and the quote-status images sit before the
// texts.
class TSyncGridDelegate : public QStyledItemDelegate {
public:
  // The delegate keeps a reference into groups_, so it must not outlive that vector's contents.
  // The grid owns it, and BuildGroups deletes the grids before it replaces the groups.
  TSyncGridDelegate(const TSyncGroup& group, QObject* parent) : QStyledItemDelegate(parent), group_(group) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row(), column = index.column();
    if (row < 0 || row >= static_cast<int>(group_.Rows.size())) return;
    const TSyncRow& entry = group_.Rows[static_cast<std::size_t>(row)];
    const bool local = entry.Product->Checked;
    // A row has one chosen side: a checked product lights column 2, an unchecked one column 3.
    const bool chosen = (column == 2 && local) || (column == 3 && !local);
    const bool inRange = group_.HasRange() && row >= group_.RangeStart && row <= group_.RangeEnd;
    const QRect cell = option.rect;
    p->save();
    if (chosen) {
      p->fillRect(cell, kChosenColour);
      p->setPen(kOlive);
      // With a one-pixel pen drawRect paints one pixel beyond the rectangle's width and height;
      // the shrink keeps the frame inside the cell.
      p->drawRect(cell.adjusted(0, 0, -1, -1));
    } else {
      p->fillRect(cell, inRange ? kCream : QColor(Qt::white));
    }
    int textLeft = cell.left() + 5;
    if (column == 0) {
      // Made at the first paint, because a QPixmap needs the application object to exist.
      static const QPixmap glass = Magnifier();
      p->drawPixmap(cell.left() + 4, cell.top() + (cell.height() - glass.height()) / 2, glass);
    } else if (column == 2 || column == 3) {
      const std::uint8_t quote = entry.Product->GetQuoteStatus();
      // A quote status shows only in the local column: status 2 takes image 2 there and image 0 in
      // the server column. Any status other than 1 or 2 takes image 0 on both sides.
      const QPixmap& icon = QuoteStatusImageList().at(column == 2 && (quote == 1 || quote == 2) ? quote : 0);
      p->drawPixmap(textLeft, cell.top() + (cell.height() - icon.height()) / 2, icon);
      textLeft += icon.width() + 2;
    }
    const std::string* text = column == 1 ? &entry.Name : column == 2 ? &entry.LocalText
                              : column == 3 ? &entry.ServerText : nullptr;
    if (text) {
      p->setPen(Qt::black);
      const QRect place(textLeft, cell.top(), cell.right() - textLeft, cell.height());
      p->drawText(place, Qt::AlignVCenter | Qt::AlignLeft,
                  p->fontMetrics().elidedText(ToQString(*text), Qt::ElideRight, place.width()));
    }
    p->restore();
  }

private:
  const TSyncGroup& group_;
};

}  // namespace

// A group's header: the open mark, the caption, the two sides.
class TSyncGroupPanel : public QWidget {
public:
  TSyncGroupPanel(TSyncGroup& group, QWidget* parent) : QWidget(parent), group_(group) {
    setFixedHeight(kRowHeight);
  }
  std::function<void()> OnExpand;
  std::function<void(int choice)> OnCheck;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kPanelColour);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(0, height() - 1, width(), height() - 1);
    p.setPen(Qt::black);
    p.drawText(QRect(5, 0, 12, height()), Qt::AlignCenter, group_.Expanded ? "-" : "+");
    // The rightmost 32 pixels belong to neither side.
    const int serverRight = width() - 32;
    if (group_.Choice != scMixed) {
      // 169 pixels from 250 cover 250 to 418, and the server side runs from 419 to width() - 33.
      // mouseReleaseEvent tests the same limits, so change both places together. A mixed group
      // lights neither side.
      const QRect chosen = group_.Choice == scLocal ? QRect(250, 0, 169, height() - 1)
                                                    : QRect(419, 0, serverRight - 419, height() - 1);
      p.setPen(kOlive);
      p.setBrush(kChosenColour);
      p.drawRect(chosen);
    }
    p.drawPixmap(255, 2, SideIcon(true));
    p.drawPixmap(424, 2, SideIcon(false));
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(30, 0, 218, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(ToQString(group_.Caption), Qt::ElideRight, 218));
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(280, 0, 138, height()), Qt::AlignVCenter, "Use Local Version");
    p.drawText(QRect(449, 0, serverRight - 449, height()), Qt::AlignVCenter, "Use Server Version");
  }
  // Turns the place of a left click into an action: 250 to 418 chooses local, 419 to width() - 33
  // chooses server, 5 to 249 opens or closes the group. The edges outside these ranges do nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const int x = static_cast<int>(event->position().x());
    if (x >= 250 && x <= 418) {
      if (OnCheck) OnCheck(scLocal);
    } else if (x >= 419 && x <= width() - 33) {
      if (OnCheck) OnCheck(scServer);
    } else if (x >= 5 && x < 250) {
      if (OnExpand) OnExpand();
    }
  }

private:
  TSyncGroup& group_;
};

TDlgSyncProducts::TDlgSyncProducts(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Compare Database");
  setFixedSize(632, 439);
  setStyleSheet("QDialog { background: #ECE9D8; }");
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* layout = new QVBoxLayout(this);
  instructions_ = new QLabel(this);
  instructions_->setAlignment(Qt::AlignCenter);
  instructions_->setWordWrap(true);
  QFont bold = instructions_->font();
  bold.setBold(true);
  instructions_->setFont(bold);
  layout->addWidget(instructions_);
  auto* instructions2 = new QLabel(
      "For each product, select which version the server will keep - the local version you modified while "
      "disconnected, or the version on the server that was updated while you were away. Click the magnifying "
      "glass to view the differences between versions.",
      this);
  instructions2->setWordWrap(true);
  layout->addWidget(instructions2);
  auto* titles = new QHBoxLayout;
  titles->addSpacing(30);
  titles->addWidget(new QLabel("Retailer Sheet / Product Name", this), 224);
  titles->addWidget(new QLabel("Local Version", this), 168);
  titles->addWidget(new QLabel("Server Version", this), 168);
  titles->addSpacing(40);
  layout->addLayout(titles);
  scroll_ = new QScrollArea(this);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  box_ = new QWidget;
  box_->setStyleSheet("background: white;");
  boxLayout_ = new QVBoxLayout(box_);
  boxLayout_->setContentsMargins(0, 0, 0, 0);
  boxLayout_->setSpacing(0);
  // The stretch stays the last item of the layout and takes the spare height, so that the groups
  // keep to the top. BuildGroups inserts before it.
  boxLayout_->addStretch();
  scroll_->setWidget(box_);
  scroll_->viewport()->installEventFilter(this);
  layout->addWidget(scroll_, 1);
  auto* buttons = new QHBoxLayout;
  useLocal_ = new QPushButton("Use Local Versions", this);
  useServer_ = new QPushButton("Use Server Versions", this);
  rangeLocal_ = new QPushButton("Set Range Local", this);
  rangeServer_ = new QPushButton("Set Range Server", this);
  progress_ = new QProgressBar(this);
  progress_->setFormat("Loading Products...");
  // A range of 0 to 0 makes Qt show a busy bar without a percentage, as the loading time is not
  // known.
  progress_->setRange(0, 0);
  progress_->hide();
  update_ = new QPushButton("Update Server", this);
  cancel_ = new QPushButton("Cancel", this);
  // Wide enough for the longest caption of the places they share.
  const int wide = std::max(120, fontMetrics().horizontalAdvance("Use Server Versions") + 24);
  for (QWidget* w : std::initializer_list<QWidget*>{useLocal_, useServer_, rangeLocal_, rangeServer_, progress_}) {
    w->setMinimumWidth(wide);
    buttons->addWidget(w);
  }
  buttons->addStretch();
  buttons->addWidget(update_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(useLocal_, &QPushButton::clicked, this, [this] { UseAll(true); });
  connect(useServer_, &QPushButton::clicked, this, [this] { UseAll(false); });
  connect(rangeLocal_, &QPushButton::clicked, this, [this] { SetRange(true); });
  connect(rangeServer_, &QPushButton::clicked, this, [this] { SetRange(false); });
  // Products is cut down before accept(), so the caller finds the final list when the dialog ends.
  // Cancel skips this step, but the Checked flags changed by clicks stay changed.
  connect(update_, &QPushButton::clicked, this, [this] {
    KeepCheckedOnly(Products);
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  ShowRangeButtons(false);
}

TDlgSyncProducts::~TDlgSyncProducts() = default;

// Defined here because TSyncGroupPanel is only declared in the header, and its conversion to
// QWidget needs the full class.
QWidget* TDlgSyncProducts::Panel(int index) const { return panels_.at(index); }

// The caller fills Products, FormsFolder and the names before showing. Each show event builds the
// groups anew, which closes what was open and drops any range.
void TDlgSyncProducts::showEvent(QShowEvent* event) {
  progress_->hide();
  setWindowTitle(ToQString(DatabaseName.empty() ? "Compare Database" : "Compare Database " + DatabaseName));
  instructions_->setText(ToQString(SyncInstructions(DatabaseName, Title, HostName)));
  ShowRangeButtons(false);
  BuildGroups();
  QDialog::showEvent(event);
}

void TDlgSyncProducts::BuildGroups() {
  // The old widgets go first: panels and delegates refer to elements of groups_, which is replaced
  // below.
  for (QWidget* w : panels_) delete w;
  for (QWidget* w : grids_) delete w;
  panels_.clear();
  grids_.clear();
  if (!FormsFolder.empty()) {
    try {
      SheetList.EnumSheets(FormsFolder, false);
    } catch (const std::exception&) {
      // Unknown sheets show their file names.
    }
  }
  groups_ = BuildSyncGroups(Products, SheetList);
  // groups_ must not grow or shrink from here on, since each panel and delegate binds to its
  // element. The callbacks take the index i instead and look the group up at each click.
  for (int i = 0; i < GroupCount(); ++i) {
    auto* panel = new TSyncGroupPanel(groups_[i], box_);
    panel->OnExpand = [this, i] { ToggleGroup(i); };
    panel->OnCheck = [this, i](int choice) { ChooseGroup(i, choice); };
    auto* grid = new QTableWidget(box_);
    grid->setObjectName(QString("Grid%1").arg(i));
    grid->setColumnCount(5);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // One pixel more than kRowHeight, for the grid line under each row.
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight + 1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFrameShape(QFrame::NoFrame);
    for (int c = 0; c < 5; ++c) grid->setColumnWidth(c, kColumnWidths[c]);
    grid->setItemDelegate(new TSyncGridDelegate(groups_[i], grid));
    grid->viewport()->installEventFilter(this);
    panel->installEventFilter(this);
    // cellClicked does not tell the modifier keys, so Shift is read from the application at the
    // moment of the click.
    connect(grid, &QTableWidget::cellClicked, this, [this, i](int row, int column) {
      ClickCell(i, row, column, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    grid->hide();
    panel->show();
    // count() - 1 is the place just before the stretch. For the first group the panel goes to 0
    // and the grid to 1; the next pair takes 2 and 3.
    boxLayout_->insertWidget(boxLayout_->count() - 1, panel);
    boxLayout_->insertWidget(boxLayout_->count() - 1, grid);
    panels_.push_back(panel);
    grids_.push_back(grid);
    FillGrid(i);
  }
}

void TDlgSyncProducts::FillGrid(int index) {
  QTableWidget* grid = grids_[index];
  const TSyncGroup& group = groups_[index];
  const int rows = static_cast<int>(group.Rows.size());
  grid->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const TSyncRow& row = group.Rows[r];
    // The texts are the cells' for reading; the delegate paints them.
    grid->setItem(r, 1, new QTableWidgetItem(ToQString(row.Name)));
    grid->setItem(r, 2, new QTableWidgetItem(ToQString(row.LocalText)));
    grid->setItem(r, 3, new QTableWidgetItem(ToQString(row.ServerText)));
  }
  // A grid above the limit is only as tall as the rows that fit under its header. A viewport 288
  // pixels high gives (288 - 18) / 18 = 15 rows, and max keeps at least one in a very low
  // viewport.
  const int shown = rows <= kMaxFullRows ? rows : std::max(1, (scroll_->viewport()->height() - kRowHeight) / kRowHeight);
  grid->setFixedHeight(shown * (kRowHeight + 1));
  grid->setVerticalScrollBarPolicy(rows <= kMaxFullRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  PaintGrid(index);
}

// The items hold only the texts. Choices and ranges live in the group, so a change to them sends
// no model signal and the repaint has to be asked for here. It is asked of the viewport, where the
// cells are drawn.
void TDlgSyncProducts::PaintGrid(int index) {
  grids_[index]->viewport()->update();
  panels_[index]->update();
}

bool TDlgSyncProducts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QDialog::eventFilter(watched, event);
  QScrollBar* bar = scroll_->verticalScrollBar();
  // With nothing to scroll the event goes on to the widget it was meant for.
  if (!bar->isVisible()) return false;
  const int notches = wheel_.Add(static_cast<QWheelEvent*>(event)->angleDelta().y());
  bar->setValue(bar->value() + WheelScrollPixels(notches, kSyncListNotchPixels));
  // Consumed, or the grid under the pointer would handle the same wheel turn as well.
  return true;
}

// At most one group is open. With group 1 open, toggling 2 closes 1 and opens 2; toggling 2 again
// closes all. Every range is cleared on the way, so the range buttons give way to the "Use ...
// Versions" pair.
void TDlgSyncProducts::ToggleGroup(int index) {
  // Read before the loop, which overwrites Expanded.
  const bool open = !groups_[index].Expanded;
  ShowRangeButtons(false);
  for (int i = 0; i < GroupCount(); ++i) {
    groups_[i].RangeStart = groups_[i].RangeEnd = -1;
    groups_[i].Expanded = open && i == index;
    grids_[i]->setVisible(groups_[i].Expanded);
    PaintGrid(i);
  }
  if (open) {
    grids_[index]->setFocus();
    scroll_->ensureWidgetVisible(panels_[index]);
  }
}

void TDlgSyncProducts::ChooseGroup(int index, int choice) {
  SetGroupChoice(groups_[index], choice);
  PaintGrid(index);
}

// Derives the header's choice from the rows again after single rows have changed; the header then
// lights one side, or neither for scMixed.
void TDlgSyncProducts::RowChanged(int group) {
  groups_[group].Choice = RowsChoice(groups_[group]);
  PaintGrid(group);
}

// First moves the range, then changes the row's choice, then passes that choice to the whole
// range. Clicks on the name or the last column only move the range. g and entry refer into
// groups_, so ViewProduct must not cause BuildGroups to run while it is open.
void TDlgSyncProducts::ClickCell(int group, int row, int column, bool shift) {
  TSyncGroup& g = groups_[group];
  if (row < 0 || row >= static_cast<int>(g.Rows.size())) return;
  ShowRangeButtons(ClickSyncRow(g, row, shift));
  TSyncRow& entry = g.Rows[row];
  bool changed = false;
  if (column == 2 || column == 3) {
    entry.Product->Checked = column == 2;
    changed = true;
  } else if (column == 0 && ViewProduct) {
    progress_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A copy goes to the viewer, so a false answer leaves Checked as it was.
    bool keepLocal = entry.Product->Checked;
    bool viewed = false;
    try {
      viewed = ViewProduct(*entry.Product, entry.ServerText, entry.LocalText, keepLocal);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      progress_->hide();
      throw;
    }
    QApplication::restoreOverrideCursor();
    progress_->hide();
    if (viewed) {
      entry.Product->Checked = keepLocal;
      changed = true;
    }
  }
  // With RangeStart 2 and RangeEnd 5, choosing the server version in one row hands false to
  // ApplyToRange for the group. This comes before RowChanged, which reads the rows' final state.
  if (changed && g.HasRange()) {
    ApplyToRange(g, entry.Product->Checked);
  }
  if (changed) RowChanged(group);
  else PaintGrid(group);
}

// Works on closed groups too, unlike SetRange.
void TDlgSyncProducts::UseAll(bool local) {
  for (int i = 0; i < GroupCount(); ++i) ChooseGroup(i, local ? scLocal : scServer);
}

void TDlgSyncProducts::SetRange(bool local) {
  // ToggleGroup clears every range and leaves only one grid visible, so in practice this reaches
  // the open group.
  for (int i = 0; i < GroupCount(); ++i)
    if (grids_[i]->isVisible() && grids_[i]->isEnabled() && groups_[i].HasRange()) {
      ApplyToRange(groups_[i], local);
      PaintGrid(i);
    }
}

// The two pairs share one place in the button row, so one is hidden whenever the other shows.
void TDlgSyncProducts::ShowRangeButtons(bool range) {
  useLocal_->setVisible(!range);
  useServer_->setVisible(!range);
  rangeLocal_->setVisible(range);
  rangeServer_->setVisible(range);
}

}  // namespace rv
