/*
 * Shows a pop-up list from which the user picks, edits, deletes or adds an address, and the dialog
 * in which one address is edited. The list box only draws the entries and passes mouse and key
 * events on to the pop-up, which keeps its state in a model and reports the results through
 * callbacks. Changes are made on a copy of the record: the caller's handler gets it first, and
 * only then is the model brought up to date. Hiding the pop-up closes its model, so ShowFor has to
 * fill it before each use. The editor rebuilds its fields from its own model at each showing and
 * closes with OK only when that model accepts the texts.
 */
#include "sheets/sheets_widgets/AddressDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/TextTrim.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

constexpr int kEditLeft = 90;
constexpr int kEditTop = 10;
constexpr int kEditGap = 2;
// Used both for the hint's fixed height and in ListTop, so the hover card stays level with its row
// when this changes.
constexpr int kUpperPanelHeight = 34;
constexpr int kLowerPanelHeight = 30;

// Shows a message with a single OK button. The answer is ignored as there is only one, and without
// a prompt service the message is dropped.
void AskOK(const SheetEnvironment& env, const std::string& text, TPromptKind kind) {
  TPromptRequest request;
  request.Text = text;
  request.ButtonCaptions = {"OK"};
  request.ModalResults = {ModalResult::Ok};
  request.Kind = kind;
  request.DefaultResult = ModalResult::Ok;
  if (env.Prompts) env.Prompts->Ask(request);
}

// The fallback size keeps the hover card's placement working when there is no screen.
QRect PrimaryScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Returns the object name of the chosen action, or an empty string when the menu is dismissed.
// ItemReleased compares these names, so they must match the ones it sets.
std::string ExecWithMenu(QMenu& menu, const QPoint& at) {
  const QAction* chosen = menu.exec(at);
  return chosen ? FromQString(chosen->objectName()) : std::string();
}

// Qt takes a single & in a menu text as the mark of a shortcut letter. Doubled, it is shown as
// itself: "A & B" becomes "A && B" and reads "A & B" on screen.
QString MenuCaption(const std::string& caption) { return ToQString(caption).replace('&', QStringLiteral("&&")); }

}  // namespace

// --- the pick list's list box ----------------------------------------------------

// Items of 13 pixels, drawn black on white, the hovered one on the info
// colour, the selected one white on blue; clicks, moves and Enter go to the
// pop-up.
class TAddressListBox : public QWidget {
public:
  explicit TAddressListBox(TRVAddressDlg& owner) : QWidget(&owner), owner_(owner) {
    setObjectName(QStringLiteral("lbAddr"));
    // Without tracking, Qt reports moves only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  // The row under the mouse, or -1 for none. The pop-up sets it alongside its own hovered_; the
  // box only reads it when painting.
  int Hovered = -1;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const auto& entries = owner_.Model().Entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      // The list does not scroll: row i starts at i times the item height. ItemAt relies on the
      // same layout to turn a point back into a row.
      const QRect item(0, i * TRVAddressDlg::kItemHeight, width(), TRVAddressDlg::kItemHeight);
      if (item.top() > height()) break;
      QColor ink = Qt::black;
      // Selection is tested first, so a row that is both selected and hovered is drawn as
      // selected.
      if (i == owner_.Model().Selected) {
        painter.fillRect(item, ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(clBlue))));
        ink = Qt::white;
      } else if (i == Hovered) {
        painter.fillRect(item, ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(clInfoBk))));
      }
      painter.setPen(ink);
      painter.drawText(item.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       ToQString(entries[static_cast<std::size_t>(i)]->GetDisplayName()));
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // ItemAt gives -1 for a release outside the rows, and ItemReleased ignores that. Dragging off
    // the list thus cancels a click.
    owner_.ItemReleased(owner_.ItemAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier,
                        event->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* event) override { owner_.ItemHovered(owner_.ItemAt(event->position().toPoint())); }
  void keyReleaseEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && owner_.Model().Selected >= 0)
      owner_.UseSelected();
  }

private:
  TRVAddressDlg& owner_;
};

// --- the pick list -------------------------------------------------------------------

TRVAddressDlg::TRVAddressDlg(const SheetEnvironment& env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), env_(env) {
  setObjectName(QStringLiteral("RVAddressDlg"));
  setWindowTitle(QStringLiteral("Address Selection"));
  setFixedSize(kWidth, kHeight);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* layout = new QVBoxLayout(this);
  // The margin of one pixel leaves room for the border line that paintEvent draws.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* hint = new QLabel(QStringLiteral("Click on an address listed below for options.\n(Shift+Click to use the address)"), this);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setFixedHeight(kUpperPanelHeight);
  hint->setContentsMargins(10, 0, 10, 0);
  layout->addWidget(hint);
  list_ = new TAddressListBox(*this);
  layout->addWidget(list_, 1);
  auto* lower = new QWidget(this);
  lower->setFixedHeight(kLowerPanelHeight);
  auto* lowerLayout = new QHBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 2, 0, 2);
  addBtn_ = new QPushButton(QStringLiteral("Add New Address"), lower);
  addBtn_->setObjectName(QStringLiteral("btnAddAddr"));
  lowerLayout->addWidget(addBtn_, 0, Qt::AlignHCenter);
  layout->addWidget(lower);
  connect(addBtn_, &QPushButton::clicked, this, [this] { AddNew(); });

  // The card is its own window beside the pop-up: plain rich text made only
  // from escaped values, nothing it could load.
  card_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  card_->setObjectName(QStringLiteral("AddressHoverCard"));
  card_->setTextFormat(Qt::RichText);
  card_->setOpenExternalLinks(false);
  card_->setTextInteractionFlags(Qt::NoTextInteraction);
  card_->setAutoFillBackground(true);
  QPalette colours = card_->palette();
  colours.setColor(QPalette::Window, ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(clInfoBk))));
  card_->setPalette(colours);
  card_->setMargin(4);
  card_->setFrameStyle(QFrame::Box | QFrame::Plain);

  // The menu, the screen area and the editor are reached through replaceable hooks; these are
  // their defaults.
  OnExecMenu = ExecWithMenu;
  ScreenArea = PrimaryScreenArea;
  // The address is overwritten only when the editor was accepted. On false the caller's record is
  // unchanged.
  OnEditAddress = [this](TRVAddressInfo& address, const std::string& verb) {
    TRVEditAddressDlg editor(env_, this);
    if (!editor.ShowFor(address, verb)) return false;
    address = editor.Model().Address();
    return true;
  };
}

// The card was created without a parent, so Qt does not delete it along with the pop-up.
TRVAddressDlg::~TRVAddressDlg() { delete card_; }

QWidget& TRVAddressDlg::ListBox() const { return *list_; }

// The top margin of 1 plus the hint's height of 34 gives 35; the layout's spacing is 0.
int TRVAddressDlg::ListTop() const { return kUpperPanelHeight + 1; }

// Takes a point in the list box's own coordinates. With rows of 13 pixels, y = 30 gives 30 / 13 =
// row 2, provided there are at least three entries; the empty space below the last row gives -1.
int TRVAddressDlg::ItemAt(const QPoint& point) const {
  if (!list_->rect().contains(point)) return -1;
  const int index = point.y() / kItemHeight;
  return index < static_cast<int>(model_.Entries().size()) ? index : -1;
}

void TRVAddressDlg::ShowFor(const QPoint& at, const TRVAddressList& list, bool allowEdit, TRVAddressKind kind,
                            bool hoverOnRight, const TGUID& parentID, const TGUID& currentID) {
  // The model goes first, because the caption of the add button is read from it.
  model_.ShowFor(list, allowEdit, kind, parentID, currentID);
  addBtn_->setText(ToQString(model_.AddButtonCaption));
  hoverOnRight_ = hoverOnRight;
  move(at);
  show();
  raise();
  list_->setFocus(Qt::PopupFocusReason);
  hovered_ = -1;
  list_->Hovered = -1;
  list_->update();
}

// Nothing is rebuilt here, as painting reads the model directly. Only the hover state and the card
// are cleared, since they may refer to a row that has moved or gone.
void TRVAddressDlg::Refill() {
  hovered_ = -1;
  list_->Hovered = -1;
  HideCard();
  list_->update();
}

void TRVAddressDlg::ItemReleased(int index, bool shift, const QPoint& screenPoint) {
  if (index < 0) return;
  model_.Selected = index;
  list_->update();
  // The first entry can only be used: EditSelected and DeleteSelected both refuse index 0. It
  // therefore skips the menu, as Shift does for the other rows.
  if (index == 0 || shift) {
    UseSelected();
    return;
  }
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("puAddr"));
  QAction* use = menu.addAction(MenuCaption(model_.UseCaption()));
  use->setObjectName(QStringLiteral("mUseAddr"));
  menu.addSeparator();
  QAction* edit = menu.addAction(MenuCaption(model_.EditCaption()));
  edit->setObjectName(QStringLiteral("mEditAddr"));
  QAction* remove = menu.addAction(MenuCaption(model_.DeleteCaption()));
  remove->setObjectName(QStringLiteral("mDeleteAddr"));
  // The menu entries are hidden when editing is not allowed, and the same condition is tested
  // again below before acting on the returned name.
  edit->setVisible(model_.EditVisible());
  remove->setVisible(model_.EditVisible());
  QPointer<TRVAddressDlg> self(this);
  const std::string chosen = OnExecMenu(menu, screenPoint);
  if (!self) return;
  if (chosen == "mUseAddr") UseSelected();
  else if (chosen == "mEditAddr" && model_.EditVisible()) EditSelected();
  else if (chosen == "mDeleteAddr" && model_.EditVisible()) DeleteSelected();
}

void TRVAddressDlg::UseSelected() {
  const auto& entries = model_.Entries();
  if (model_.Selected < 0 || model_.Selected >= static_cast<int>(entries.size())) return;
  // A copy: the handler may refill or close the list.
  const TRVAddressInfo chosen = *entries[static_cast<std::size_t>(model_.Selected)];
  // The handler may destroy the pop-up. The guarded pointer then turns null and hide is not called
  // on a dead object.
  QPointer<TRVAddressDlg> self(this);
  if (OnAddressChosen) OnAddressChosen(chosen);
  // Hiding runs hideEvent, which closes the model, so no entry may be read after this.
  if (self) hide();
}

void TRVAddressDlg::EditSelected() {
  // Covers both no selection (-1) and the first entry (0), which cannot be edited.
  if (model_.Selected <= 0) return;
  TRVAddressInfo record = *model_.Entries()[static_cast<std::size_t>(model_.Selected)];
  QPointer<TRVAddressDlg> self(this);
  // The tests run in this order: a cancelled editor ends it, then a pop-up that no longer exists,
  // and only then is the member OnAddressEdited read.
  if (!OnEditAddress(record, "Edit") || !self || !OnAddressEdited) return;
  OnAddressEdited(record);
  if (!self) return;
  model_.Update(record);
  // Forgetting the hovered row lets the next mouse move over it count as new; otherwise
  // ItemHovered would return early.
  hovered_ = -1;
  ShowCard(model_.Selected);
  list_->update();
}

void TRVAddressDlg::DeleteSelected() {
  // Without a handler to carry out the deletion the user is not even asked.
  if (model_.Selected <= 0 || !OnAddressDeleted) return;
  TPromptRequest ask;
  ask.Text = model_.DeleteQuestion();
  ask.ButtonCaptions = {"Yes", "No"};
  ask.ModalResults = {ModalResult::Yes, ModalResult::No};
  ask.Kind = TPromptKind::Confirmation;
  ask.FontName = "Arial";
  ask.DefaultResult = ModalResult::No;
  // With no prompt service there is no answer, and that counts as No.
  if (!env_.Prompts || env_.Prompts->Ask(ask) != ModalResult::Yes) return;
  const TRVAddressInfo record = *model_.Entries()[static_cast<std::size_t>(model_.Selected)];
  QPointer<TRVAddressDlg> self(this);
  OnAddressDeleted(record);
  if (!self) return;
  // Removes by ID rather than by row. The record is a copy, so its ID is still valid whatever the
  // handler did to the list.
  model_.Remove(record.ID);
  Refill();
}

void TRVAddressDlg::AddNew() {
  // A new address starts from a copy of the model's blank record. Without one there is nothing to
  // add.
  if (!model_.Blank()) return;
  TRVAddressInfo record = *model_.Blank();
  QPointer<TRVAddressDlg> self(this);
  // New addresses reach the caller through the same callback as edited ones; only the model's
  // update differs, Add here and Update there.
  if (!OnEditAddress(record, "New") || !self || !OnAddressEdited) return;
  OnAddressEdited(record);
  if (!self) return;
  model_.Add(record);
  Refill();
}

void TRVAddressDlg::ItemHovered(int index) {
  // Row 0 is highlighted like the others but has no card; -1 clears both.
  if (index <= 0) {
    hovered_ = index;
    list_->Hovered = index;
    list_->update();
    HideCard();
    return;
  }
  // Mouse moves within one row arrive in quick succession. Stopping here avoids setting and
  // placing the card again for each.
  if (index == hovered_) return;
  hovered_ = index;
  list_->Hovered = index;
  list_->update();
  ShowCard(index);
}

void TRVAddressDlg::ShowCard(int index) {
  const std::string text = model_.HoverCardText(index);
  if (text.empty() || !isVisible()) {
    HideCard();
    return;
  }
  card_->setText(ToQString(text));
  // The size must be settled before the width is used below to choose a side.
  card_->adjustSize();
  const QRect screen = ScreenArea();
  const QRect box = frameGeometry();
  const int top = box.top() + ListTop() + index * kItemHeight;
  const int leftSide = box.left() - card_->width();
  const int rightSide = box.right() + 1;
  // The preferred side is given up at most once. QRect's right() is the last pixel inside, hence
  // the + 1. On a screen 1024 wide, a pop-up whose right() is 899 puts the card at 900; a card 150
  // wide would end at 1050, beyond 1024, so it goes to the left.
  bool right = hoverOnRight_;
  if (right && rightSide + card_->width() > screen.right() + 1) right = false;
  else if (!right && leftSide < screen.left()) right = true;
  card_->move(right ? rightSide : leftSide, top);
  card_->show();
}

void TRVAddressDlg::HideCard() { card_->hide(); }

void TRVAddressDlg::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // A window without a border of its own: a black line marks its edge.
  QPainter painter(this);
  painter.setPen(Qt::black);
  // drawRect with a thin pen covers one pixel more than the rectangle's width and height, so
  // without the adjustment the right and bottom lines would fall outside the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TRVAddressDlg::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The card is a window of its own and would stay on screen if it were not hidden here. This runs
  // for every way of hiding, not just after a choice.
  HideCard();
  model_.Close();
  hovered_ = -1;
  list_->Hovered = -1;
}

// --- the address editor --------------------------------------------------------------

TRVEditAddressDlg::TRVEditAddressDlg(const SheetEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setWindowTitle(QStringLiteral("Dialog"));
  setObjectName(QStringLiteral("RVEditAddressDlg"));
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  // Running the dialog is a hook as well; whatever replaces it must return a dialog result, since
  // ShowFor compares it with Accepted.
  RunModal = [](TRVEditAddressDlg& dialog) { return dialog.exec(); };
}

void TRVEditAddressDlg::Tell(const std::string& message) const { AskOK(env_, message, TPromptKind::Error); }

bool TRVEditAddressDlg::ShowFor(const TRVAddressInfo& address, const std::string& verb) {
  model_.ShowFor(address, verb);
  setWindowTitle(ToQString(model_.Caption));
  Build();
  // The second edit starts with the focus. When the first one is blank, that also starts the
  // copying described in eventFilter.
  if (edits_.size() > 1) edits_[1]->setFocus(Qt::OtherFocusReason);
  return RunModal(*this) == QDialog::Accepted;
}

void TRVEditAddressDlg::Build() {
  // The dialog can be shown for one address after another, so the fields of the previous showing
  // go first.
  for (QLabel* label : labels_) delete label;
  for (QLineEdit* edit : edits_) delete edit;
  labels_.clear();
  edits_.clear();
  // The edits start at 90 pixels, further right when a label needs it.
  int editLeft = kEditLeft;
  for (std::size_t i = 0; i < model_.Edits.size(); ++i) {
    const std::string label = i == 0 ? model_.Edits[i].Label + ": " : model_.Edits[i].Label;
    // One column serves all edits, set by the widest label. A label of 100 pixels moves it from 90
    // to 112, and the label itself then starts at 112 - 100 - 4 = 8.
    editLeft = std::max(editLeft, fontMetrics().horizontalAdvance(ToQString(label)) + 12);
  }
  int top = kEditTop, widest = 0;
  for (std::size_t i = 0; i < model_.Edits.size(); ++i) {
    const TRVEditAddressModel::TEdit& e = model_.Edits[i];
    auto* edit = new QLineEdit(ToQString(e.Text), this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(i));
    // A length of 0 sets no limit and leaves Qt's default.
    if (e.MaxLength > 0) edit->setMaxLength(e.MaxLength);
    const int height = edit->sizeHint().height();
    edit->setGeometry(editLeft, top, std::max(e.Width, 24), height);
    auto* label = new QLabel(ToQString(i == 0 ? e.Label + ": " : e.Label), this);
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    label->move(editLeft - label->width() - 4, top + (height - label->height()) / 2);
    const int index = static_cast<int>(i);
    // textEdited is emitted for the user's edits but not for setText, so code that sets a text has
    // to update the model itself.
    connect(edit, &QLineEdit::textEdited, this, [this, index] { EditChanged(index); });
    if (e.IsGLN) {
      edit->installEventFilter(this);
      connect(edit, &QLineEdit::returnPressed, this, [this, index] { CheckGLNEdit(index); });
    }
    // The second edit is watched for focus changes. If it is a GLN as well, installing the same
    // filter twice still has Qt call it once.
    if (i == 1) edit->installEventFilter(this);
    labels_.push_back(label);
    edits_.push_back(edit);
    label->show();
    edit->show();
    ShowRequired(index);
    widest = std::max(widest, edit->width());
    top += height + kEditGap;
  }
  // The last turn of the loop added a gap with no edit after it; this takes it off again.
  const int bottom = top - kEditGap;
  setFixedSize(widest + editLeft + 10, bottom + 48);
  const int centre = width() / 2;
  okBtn_->adjustSize();
  cancelBtn_->adjustSize();
  // The buttons end 2 pixels before and start 2 pixels after the centre, leaving 4 between them.
  okBtn_->move(centre - 2 - okBtn_->width(), bottom + 10);
  cancelBtn_->move(centre + 2, bottom + 10);
}

bool TRVEditAddressDlg::IsShownRed(int index) const {
  // Reads the colour the edit really has, not what the model says it should have.
  return Edit(index).palette().color(QPalette::Base) == ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(clRed)));
}

void TRVEditAddressDlg::ShowRequired(int index) {
  QLineEdit& edit = Edit(index);
  QPalette colours = edit.palette();
  colours.setColor(QPalette::Base, ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(model_.IsRed(index) ? clRed : clWhite))));
  edit.setPalette(colours);
}

void TRVEditAddressDlg::EditChanged(int index) {
  if (setting_) return;
  model_.Edits[static_cast<std::size_t>(index)].Text = FromQString(Edit(index).text());
  // While nameFollows_ is set, typing in the second edit is repeated in the first, in the widget
  // and in the model, and the first one's required colour is refreshed too.
  if (index == 1 && nameFollows_) {
    setting_ = true;
    edits_[0]->setText(Edit(1).text());
    setting_ = false;
    model_.Edits[0].Text = model_.Edits[1].Text;
    ShowRequired(0);
  }
  ShowRequired(index);
}

// True only when the text passes as it stands. When the check offers a corrected number, it is put
// into the edit, but the user is still told and the result is still false.
bool TRVEditAddressDlg::CheckGLNEdit(int index) {
  std::string corrected, message;
  const std::string text = FromQString(Edit(index).text());
  if (TRVEditAddressModel::CheckGLN(text, corrected, message)) return true;
  // Only a full correction of 13 digits, the length of a GLN, replaces what was typed. Anything
  // else leaves the text as it is.
  if (corrected != text && !message.empty() && corrected.size() == 13) {
    setting_ = true;
    Edit(index).setText(ToQString(corrected));
    setting_ = false;
    model_.Edits[static_cast<std::size_t>(index)].Text = corrected;
  }
  Tell(message);
  return false;
}

bool TRVEditAddressDlg::eventFilter(QObject* watched, QEvent* event) {
  const auto it = std::find(edits_.begin(), edits_.end(), watched);
  if (it == edits_.end()) return QDialog::eventFilter(watched, event);
  const int index = static_cast<int>(it - edits_.begin());
  const bool gln = model_.Edits[static_cast<std::size_t>(index)].IsGLN;
  // Decided once, on entering the second edit: if the first is blank, it follows the typing until
  // the focus leaves. Typing "North" then fills both, and a later visit finds the first one filled
  // and leaves it alone.
  if (index == 1 && event->type() == QEvent::FocusIn) nameFollows_ = Trim(FromQString(edits_[0]->text())).empty();
  if (index == 1 && event->type() == QEvent::FocusOut) nameFollows_ = false;
  if (gln && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // Keys without text, such as the arrows, and Enter go through to the edit; Enter has to,
    // because returnPressed triggers the GLN check.
    if (typed.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
    const char ch = typed.at(0).toLatin1();
    if (!TRVEditAddressModel::IsGLNKey(ch)) {
      QApplication::beep();
      // True swallows the key, so the character never reaches the edit.
      return true;
    }
  }
  // Opening the edit's own context menu also takes the focus away, with the pop-up reason. That is
  // not leaving the field, so it is not checked then.
  if (gln && event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    CheckGLNEdit(index);
  return QDialog::eventFilter(watched, event);
}

// Both buttons end up here, through accept and reject. Any result but Accepted closes at once,
// without a check.
void TRVEditAddressDlg::done(int result) {
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  // Takes over the texts as displayed, so the model is judged on what the user sees.
  for (std::size_t i = 0; i < edits_.size(); ++i) model_.Edits[i].Text = FromQString(edits_[i]->text());
  std::string message;
  const bool accepted = model_.Accept(message);
  // Accept may have corrected a GLN: show what it holds now.
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (model_.Edits[i].IsGLN) edits_[i]->setText(ToQString(model_.Edits[i].Text));
  if (!accepted) {
    Tell(message);
    // Returning without calling QDialog::done keeps the dialog open, with the entries in place to
    // be corrected.
    return;
  }
  QDialog::done(result);
}

}  // namespace rv
