/*
 * Collects the options for printing products and leaves the printing to whoever opened the dialog,
 * who reads the choices back through the getters. The caller enables or disables the option boxes,
 * sets the paper sizes and fills the attachment list before showing, because showEvent derives the
 * initial ticks, the paper labels and the visibility of the attachment group from them. After
 * that, clicks drive the confirmation and explanation prompts, and a run of the printer setup
 * refreshes the paper comparison.
 */
#include "client/client_widgets/DlgPrintProducts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/client_widgets/OutputDialogParts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "output/print/RVPrint.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// The lowest byte is red, so the bytes go out from low to high to give the style sheet's
// red-green-blue order: 0x0000FF becomes "color: #ff0000". Padding each byte to two digits keeps
// the value six digits long.
QString ColorStyle(unsigned bgr) {
  return QString("color: #%1%2%3")
      .arg(bgr & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 16) & 0xFF, 2, 16, QChar('0'));
}

}  // namespace

TDlgPrintProducts::TDlgPrintProducts(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Print");
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGridLayout;
  ChkStatusQuoted = new QCheckBox("Set Status as \"Quoted\"");
  ChkGroupMultiline = new QCheckBox("Group Multiple Products");
  ChkPictures = new QCheckBox("Print Pictures");
  ChkRevisedDate = new QCheckBox("Print Revised Date");
  RbCurrentPage = new QRadioButton("Print Current Page");
  RbAllPages = new QRadioButton("Print All Pages");
  // The two radio buttons exclude each other once the layout has given them the same parent, the
  // dialog.
  RbAllPages->setChecked(true);
  SpinCopies = new QSpinBox;
  SpinCopies->setRange(1, 100);
  SpinCopies->setValue(1);
  ChkPictures->setChecked(true);
  ChkRevisedDate->setChecked(true);
  options->addWidget(ChkStatusQuoted, 0, 0);
  options->addWidget(ChkGroupMultiline, 1, 0);
  options->addWidget(ChkPictures, 2, 0);
  options->addWidget(ChkRevisedDate, 3, 0);
  options->addWidget(RbAllPages, 0, 1);
  options->addWidget(RbCurrentPage, 1, 1);
  options->addWidget(new QLabel("Number of copies"), 2, 1);
  options->addWidget(SpinCopies, 3, 1);
  layout->addLayout(options);
  GrpAttachments = new QGroupBox("Attachments");
  auto* attachLayout = new QVBoxLayout(GrpAttachments);
  ChkListAttachments = new QListWidget;
  attachLayout->addWidget(ChkListAttachments);
  layout->addWidget(GrpAttachments);
  LblPrinterPaper = new QLabel;
  LblIntendedPaper = new QLabel;
  layout->addWidget(LblPrinterPaper);
  layout->addWidget(LblIntendedPaper);
  auto* buttons = new QHBoxLayout;
  BtnPrinterSetup = new QPushButton("Printer Setup");
  BtnPrint = new QPushButton("Print");
  BtnCancel = new QPushButton("Cancel");
  buttons->addWidget(BtnPrinterSetup);
  buttons->addStretch();
  buttons->addWidget(BtnPrint);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);

  // clicked fires for the user's clicks but not for setChecked, so ticks set from code raise no
  // prompts.
  connect(ChkStatusQuoted, &QCheckBox::clicked, this, [this] { StatusClicked(); });
  connect(ChkGroupMultiline, &QCheckBox::clicked, this, [this] { GroupClicked(); });
  connect(BtnPrint, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnPrinterSetup, &QPushButton::clicked, this, [this] {
    if (PrinterSetup) PrinterSetup();
    // The setup may have changed the printer's paper, so the comparison is made again.
    RefreshPaperLabels();
  });
}

void TDlgPrintProducts::SetAttachments(const std::vector<std::string>& titles) {
  FillAttachmentList(*ChkListAttachments, titles);
}

// The rv:: is needed: inside the class the plain name finds this member, which hides the free
// function.
std::vector<std::string> TDlgPrintProducts::CheckedAttachments() const { return rv::CheckedAttachments(*ChkListAttachments); }

// Each pair is enabled first, then checked, so the receiver can tell a box that was unavailable
// from one the user cleared.
TPrintOptionBoxes TDlgPrintProducts::Boxes() const {
  return {{ChkGroupMultiline->isEnabled(), ChkGroupMultiline->isChecked()},
          {ChkPictures->isEnabled(), ChkPictures->isChecked()},
          {ChkRevisedDate->isEnabled(), ChkRevisedDate->isChecked()}};
}

int TDlgPrintProducts::Copies() const { return SpinCopies->value(); }
bool TDlgPrintProducts::AllPages() const { return !RbCurrentPage->isChecked(); }
// A disabled box counts as not ticked, whatever its check mark shows.
bool TDlgPrintProducts::QuotedChecked() const { return ChkStatusQuoted->isEnabled() && ChkStatusQuoted->isChecked(); }

void TDlgPrintProducts::RefreshPaperLabels() {
  const std::string printer = PrinterPaperName ? PrinterPaperName() : TRVPrintJobInfo().GetPrinterPaperName();
  // A missing or empty first entry reads "Unknown"; with a printer set to "Letter" that is a
  // mismatch, and both labels turn red.
  const std::string intended = PaperSizes.empty() || PaperSizes.front().empty() ? "Unknown" : PaperSizes.front();
  LblPrinterPaper->setText(QString::fromStdString("Current Printer Setting: " + printer));
  LblIntendedPaper->setText(QString::fromStdString("Intended Page Size: " + intended));
  paperMatches_ = SameText(printer, intended);
  const QString style = paperMatches_ ? ColorStyle(kPaperMatchColor) : QString("color: red");
  LblPrinterPaper->setStyleSheet(style);
  LblIntendedPaper->setStyleSheet(style);
}

void TDlgPrintProducts::showEvent(QShowEvent* event) {
  showing_ = true;
  // Both ticks follow the enabled state on every show, so a choice made in an earlier showing is
  // not kept. The other options keep their values.
  ChkStatusQuoted->setChecked(ChkStatusQuoted->isEnabled());
  ChkGroupMultiline->setChecked(ChkGroupMultiline->isEnabled());
  RefreshPaperLabels();
  GrpAttachments->setVisible(ChkListAttachments->count() > 0);
  showing_ = false;
  adjustSize();  // without attachments the dialog closes up
  QDialog::showEvent(event);
}

int TDlgPrintProducts::Ask(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons) {
  return AskOutputQuestion(Prompts, caption, text, mkInformation, buttons);
}

void TDlgPrintProducts::StatusClicked() {
  // Only ticking the box needs confirming; clearing it passes without a question.
  if (showing_ || !ChkStatusQuoted->isChecked()) return;
  const std::string text = QuotedStatusQuestion("printed");
  // Any answer other than Yes takes the tick back.
  if (Ask("Set Status Quoted", text, {"Yes", "No"}) != mrYes) ChkStatusQuoted->setChecked(false);
}

// Explains the choice just made; the answer is ignored and the box stays as the user set it.
void TDlgPrintProducts::GroupClicked() {
  if (showing_) return;
  const std::string lead = "<Bfs9>This quote sheet supports multiple products on a page.";
  if (ChkGroupMultiline->isChecked()) {
    // Without a current product the text names the first one in the selection list as the source
    // of the common fields.
    const std::string tail = CurrentProduct.empty()
                                 ? "information from the first product in the selection list."
                                 : "information from the currently selected product:<Bfs8>" + CurrentProduct;
    Ask("Group Products on Page",
        lead + "<><fs9>You have selected to group products on less sheets by<fs9>printing on multiple lines of the "
               "quote form.<><fs9>The common fields for the quote will be filled using<fs9>" + tail,
        {"OK"});
  } else {
    Ask("Do Not Group Products",
        lead + "<><fs9>You have selected not to group products. As a result, each<fs9>product will be printed on the "
               "first line of a sheet.",
        {"OK"});
  }
}

}  // namespace rv
