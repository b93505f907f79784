/*
 * Runs the dialogs a script can ask for: a choice of radio buttons, a set of edit fields, a folder
 * and a message box. For the first three a routine creates the form, calls its Prepare, runs it
 * and reads the answers back. Each Prepare starts with SetUpForm, whose font the measuring relies
 * on, and lets FinishForm settle the size before it fits the controls that depend on the final
 * width. The message box is built from two tables instead, and finds its result in a property of
 * the clicked button.
 */
#include "output/output_widgets/ScriptDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "core/base/TextTrim.h"
#include "core/widgets/DialogButtons.h"
#include "core/widgets/QtText.h"
#include "output/output_widgets/RadioGroupView.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The same number as the Cancel entry of kMessageButtons.
constexpr int kModalCancel = 2;

// Must run before the form is shown, as changing the window flags hides a visible widget, and
// before any text is measured, as it sets the font.
void SetUpForm(QDialog& dialog, const std::string& caption) {
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setFont(RunTimeDialogFont());
  dialog.setWindowTitle(ToQString(caption));
}

// The client size with the script's minimums, then its buttons (aligned
// right, as every script dialog has them).
std::vector<QPushButton*> FinishForm(QDialog& dialog, int width, int height, const TScriptDlgFrame& frame) {
  // A minimum of zero or less means none. With MinWidth 300 a computed width of 174 becomes 300,
  // so callers must read width() afterwards and not trust the value they passed.
  if (frame.MinHeight > 0 && height < frame.MinHeight) height = frame.MinHeight;
  if (frame.MinWidth > 0 && width < frame.MinWidth) width = frame.MinWidth;
  dialog.resize(width, height);
  TDialogButtonRow row;
  row.Captions = frame.ButtonCaptions;
  row.ModalResults = frame.ButtonResults;
  row.ButtonAlign = taRightJustify;
  row.DefaultButton = frame.DefaultButton;
  return CreateDialogButtons(dialog, row);
}

// Works on a copy of the font, so asking for bold does not change the dialog's own.
int TextWidth(const QFont& font, const std::string& text, bool bold = false) {
  QFont f = font;
  f.setBold(bold);
  return QFontMetrics(f).horizontalAdvance(ToQString(text));
}

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

// ---- radio dialog --------------------------------------------------------------

TNorvRadioDialog::TNorvRadioDialog(QWidget* parent)
    : TRunTimeDialog(parent), question_(new QLabel(this)), group_(new TRadioGroupView(this)) {
  question_->setObjectName("lblQuestion");
  group_->setObjectName("rgSelect");
  question_->move(10, 10);
}

void TNorvRadioDialog::Prepare(const TChoiceDlgRequest& request) {
  SetUpForm(*this, request.Frame.Caption);
  question_->setText(ToQString(request.Question));
  question_->adjustSize();
  items_ = request.Items;
  group_->SetItems(items_);

  // QRect::bottom() is the last row inside the label, hence the 1; 6 is the gap. A label 13 high
  // at y 10 gives 29, so the group starts at 30; one 26 high gives 42.
  const int groupTop = std::max(30, question_->geometry().bottom() + 1 + 6);
  const int groupHeight = static_cast<int>(items_.size()) * 30;
  // The caption counts too, in bold, so that a long title is not cut off over short items. A
  // widest text of 120 gives a group of 160 and a client width of 174.
  int widest = TextWidth(font(), request.Frame.Caption, true);
  for (const std::string& item : items_) widest = std::max(widest, TextWidth(font(), item));
  int groupWidth = widest + 40;
  const int clientHeight = groupTop + groupHeight + 50;
  const int clientWidth = groupWidth + 14;
  buttons_ = FinishForm(*this, clientWidth, clientHeight, request.Frame);
  // When the script's minimum widened the form, the group follows it and keeps 7 pixels on either
  // side: a width of 300 gives 286.
  if (width() > clientWidth) groupWidth = width() - 14;
  group_->setGeometry(7, groupTop, groupWidth, groupHeight);
  group_->SetItemIndex(request.DefaultItem);
}

int TNorvRadioDialog::ItemIndex() const { return group_->ItemIndex(); }

// Empty when no item is chosen or the index lies outside the list.
std::string TNorvRadioDialog::SelectedText() const {
  const int i = ItemIndex();
  return i >= 0 && static_cast<std::size_t>(i) < items_.size() ? items_[static_cast<std::size_t>(i)] : std::string();
}

// ---- edit dialog ---------------------------------------------------------------

TNorvEditDialog::TNorvEditDialog(QWidget* parent) : TRunTimeDialog(parent) {}

// To be called once per dialog, as the labels and edits are added to those already there. Labels
// sets the number of fields: a missing value leaves its field empty, and a missing kind makes it a
// plain text field.
void TNorvEditDialog::Prepare(const TEditDlgRequest& request) {
  SetUpForm(*this, request.Frame.Caption);
  const int labelHeight = fontMetrics().height();
  constexpr int kEditHeight = 21;
  // The top of the next field. With labels 13 high each field takes 13 + 21 + 10 = 44, so two
  // fields start at 10 and 54 and the form becomes 98 + 40 = 138 high.
  int offset = 10;
  for (std::size_t i = 0; i < request.Labels.size(); ++i) {
    auto* label = new QLabel(ToQString(request.Labels[i]), this);
    label->setGeometry(10, offset, std::max(1, TextWidth(font(), request.Labels[i])), labelHeight);
    auto* edit = new QLineEdit(this);
    edit->setText(ToQString(i < request.Values.size() ? request.Values[i] : std::string()));
    const bool integer = i < request.Kinds.size() && request.Kinds[i] == edkInteger;
    // Digits only; editing keys (backspace, delete, arrows) stay as they are.
    if (integer) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    // Remembered for the loop at the end, which sizes the fields by kind.
    edit->setProperty("integerEdit", integer);
    edit->move(10, offset + labelHeight);
    edit->resize(100, kEditHeight);
    label->setBuddy(edit);
    labels_.push_back(label);
    edits_.push_back(edit);
    offset += labelHeight + kEditHeight + 10;
  }
  buttons_ = FinishForm(*this, 100, offset + 40, request.Frame);
  // The edits get their widths only now, because a minimum width may have widened the form beyond
  // 100. At 320 a text field becomes 300 wide, while integer fields keep their constant width.
  for (QLineEdit* edit : edits_)
    edit->resize(edit->property("integerEdit").toBool() ? kIntegerEditWidth : width() - 20, kEditHeight);
}

// Answers come in the order of the labels. An integer field can still answer "", since its pattern
// accepts no digits at all.
std::vector<std::string> TNorvEditDialog::Answers() const {
  std::vector<std::string> answers;
  for (QLineEdit* edit : edits_) answers.push_back(FromQString(edit->text()));
  return answers;
}

// ---- browse dialog -------------------------------------------------------------

std::string BrowseStartFolder(const std::string& directory) {
  // A blank directory starts at the user's home folder.
  std::string dir = Slashed(Trim(directory));
  if (dir.empty()) dir = FromQString(QDir::homePath());
  return IncludeTrailingSeparator(dir);
}

std::string BrowseSubFolder(const std::string& subFolder) {
  // Trailing slashes go, so that callers can add exactly one: "Data\" becomes "Data", and a lone
  // "\" becomes empty, which means no subfolder.
  std::string sub = Slashed(Trim(subFolder));
  while (!sub.empty() && sub.back() == '/') sub.pop_back();
  return sub;
}

TNorvBrowseDialog::TNorvBrowseDialog(QWidget* parent)
    : TRunTimeDialog(parent),
      question_(new QLabel(this)),
      directory_(new QLineEdit(this)),
      browse_(new QPushButton(QStringLiteral("Browse..."), this)) {
  question_->setObjectName("lblQuestion");
  directory_->setObjectName("edDirectory");
  browse_->setObjectName("btnBrowse");
  question_->move(10, 10);
  directory_->setGeometry(10, 30, 330, 21);
  browse_->setGeometry(10, 60, 75, 25);
  // Otherwise Enter in the directory field could press Browse instead of the form's default
  // button.
  browse_->setAutoDefault(false);
  // The folder picker is held as a function, so another can take its place; an empty one acts like
  // a cancelled choice.
  chooser_ = [](QWidget* parent, const std::string& start) {
    return FromQString(QFileDialog::getExistingDirectory(parent, QStringLiteral("Which folder do you want to install into?"),
                                                         ToQString(start)));
  };
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseClicked(); });
}

void TNorvBrowseDialog::Prepare(const TBrowseDlgRequest& request) {
  SetUpForm(*this, request.Frame.Caption);
  question_->setText(ToQString(request.Question));
  question_->adjustSize();
  subFolder_ = BrowseSubFolder(request.SubFolder);
  const std::string dir = BrowseStartFolder(request.Directory);
  // A dir of "C:/Apps/" with the subfolder "Data" shows "C:/Apps/Data/". BrowseClicked looks for
  // this same ending.
  directory_->setText(ToQString(subFolder_.empty() ? dir : dir + subFolder_ + "/"));
  // 350 leaves 10 pixels on both sides of the 330 wide edit; a longer question widens the form
  // and, below, the edit with it.
  const int clientWidth = std::max(350, question_->geometry().right() + 1 + 10);
  buttons_ = FinishForm(*this, clientWidth, browse_->y() + 50, request.Frame);
  directory_->resize(width() - 20, directory_->height());
}

std::string TNorvBrowseDialog::Directory() const { return FromQString(directory_->text()); }

// The user picks the parent folder and the subfolder is put back behind it. From "C:/Apps/Data/"
// the picker starts at "C:/Apps/", and whatever is picked gets "Data/" added again. If the text
// was edited and no longer ends in the subfolder, the picker starts at the whole text. Cancelling
// leaves the field as it was.
void TNorvBrowseDialog::BrowseClicked() {
  std::string start = Directory();
  const std::string tail = subFolder_.empty() ? std::string() : subFolder_ + "/";
  if (!tail.empty() && start.size() >= tail.size() && start.compare(start.size() - tail.size(), tail.size(), tail) == 0)
    start.erase(start.size() - tail.size());
  std::string picked = chooser_ ? chooser_(this, start) : std::string();
  if (picked.empty()) return;
  directory_->setText(ToQString(IncludeTrailingSeparator(picked) + tail));
}

// ---- routines ------------------------------------------------------------------

int RadioDialog(const TChoiceDlgRequest& request, std::string& selectedText, int& itemIndex) {
  // The outputs are filled after a cancel as well, so the caller must look at the result before
  // using them.
  TNorvRadioDialog dialog(QApplication::activeWindow());
  dialog.Prepare(request);
  const int result = dialog.exec();
  itemIndex = dialog.ItemIndex();
  selectedText = dialog.SelectedText();
  return result;
}

int EditDialog(const TEditDlgRequest& request, std::vector<std::string>& answers) {
  TNorvEditDialog dialog(QApplication::activeWindow());
  dialog.Prepare(request);
  const int result = dialog.exec();
  answers = dialog.Answers();
  return result;
}

int BrowseDialog(const TBrowseDlgRequest& request, std::string& directory) {
  TNorvBrowseDialog dialog(QApplication::activeWindow());
  dialog.Prepare(request);
  const int result = dialog.exec();
  directory = dialog.Directory();
  return result;
}

// ---- message box ---------------------------------------------------------------

namespace {

struct TMessageButton {
  int Result;
  const char* Caption;
  QMessageBox::ButtonRole Role;
};

// Result is both the number a script passes to ask for a button and the number it gets back.
constexpr TMessageButton kMessageButtons[] = {
    {1, "OK", QMessageBox::AcceptRole},        {2, "Cancel", QMessageBox::RejectRole},
    {3, "Abort", QMessageBox::RejectRole},     {4, "Retry", QMessageBox::AcceptRole},
    {5, "Ignore", QMessageBox::AcceptRole},    {6, "Yes", QMessageBox::YesRole},
    {7, "No", QMessageBox::NoRole},            {8, "All", QMessageBox::YesRole},
    {9, "No to All", QMessageBox::NoRole},     {10, "Yes to All", QMessageBox::YesRole},
};

struct TMessageType {
  QMessageBox::Icon Icon;
  const char* Caption;
};

// mtWarning, mtError, mtInformation, mtConfirmation, mtCustom.
constexpr TMessageType kMessageTypes[] = {
    {QMessageBox::Warning, "Warning"},      {QMessageBox::Critical, "Error"},
    {QMessageBox::Information, "Information"}, {QMessageBox::Question, "Confirmation"},
    {QMessageBox::NoIcon, ""},
};

}  // namespace

std::unique_ptr<QMessageBox> MakeScriptMessageBox(const std::string& text, int type, const std::vector<int>& buttons,
                                                  QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  // Types outside 0 to 4 fall back to the last entry, which has no icon and no caption, so the
  // title becomes the application's name.
  const TMessageType& kind = kMessageTypes[type >= 0 && type < 5 ? type : 4];
  box->setIcon(kind.Icon);
  box->setWindowTitle(*kind.Caption ? QString::fromLatin1(kind.Caption) : QApplication::applicationName());
  box->setText(ToQString(text));
  // The buttons stand in the order of the modal results, as the system's
  // message box shows them, whatever order the script gave.
  for (const TMessageButton& b : kMessageButtons) {
    // Walking the table and not the script's list means that a number given twice makes one button
    // and an unknown number makes none.
    if (std::find(buttons.begin(), buttons.end(), b.Result) == buttons.end()) continue;
    QPushButton* button = box->addButton(QString::fromLatin1(b.Caption), b.Role);
    // exec() returns an opaque value for buttons added by text, so the result travels on the
    // button itself.
    button->setProperty("modalResult", b.Result);
    // Escape means Cancel when there is one, else No. Cancel comes earlier in the table, so No
    // finds the place taken: 2, 6, 7 give Cancel, and 6, 7 give No.
    if (b.Result == 2 || (b.Result == 7 && !box->escapeButton())) box->setEscapeButton(button);
  }
  return box;
}

// To be asked after the box has run. No clicked button counts as Cancel, even when the box has no
// such button.
int ScriptMessageBoxResult(const QMessageBox& box) {
  const QAbstractButton* clicked = box.clickedButton();
  return clicked ? clicked->property("modalResult").toInt() : kModalCancel;
}

int ScriptMessageDialog(const std::string& text, int type, const std::vector<int>& buttons) {
  std::unique_ptr<QMessageBox> box = MakeScriptMessageBox(text, type, buttons, QApplication::activeWindow());
  box->exec();
  return ScriptMessageBoxResult(*box);
}

}  // namespace rv
