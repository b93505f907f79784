/*
 * Builds the resize question once and reuses it for each Ask, which stores the picture's size,
 * presets the controls, runs the dialog and hands the chosen answer and list index to
 * TPictureResizeQuestion. The width and height are members because the size text is worked out
 * again whenever the list selection changes. List indexes and button ids follow the order of
 * kMaxSizes and kAnswers, so those orders carry meaning.
 */
#include "sheets/sheets_widgets/PictureResizeDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/PictureResizeQuestion.h"

namespace rv {

namespace {
constexpr std::uint32_t kDialogColor = 0x00D8E9EC;

// The question's texts break lines with CR LF; a label with "\n".
QString LabelText(const std::string& text) { return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

TdlgResizePic::TdlgResizePic(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(ToQString(std::string(TPictureResizeQuestion::kCaption)));
  setObjectName(QStringLiteral("dlgResizePic"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromBGR(kDialogColor));
  setPalette(colours);
  setAutoFillBackground(true);
  RunModal = [](TdlgResizePic& dialog) { return dialog.exec(); };

  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(LabelText(TPictureResizeQuestion::PromptText()), this);
  prompt->setAlignment(Qt::AlignCenter);
  prompt->setWordWrap(true);
  // Plain text keeps the label from detecting and interpreting markup in the wording.
  prompt->setTextFormat(Qt::PlainText);
  layout->addWidget(prompt);

  auto* sizes = new QGroupBox(QStringLiteral("Maximum Size:"), this);
  auto* sizeLayout = new QVBoxLayout(sizes);
  auto* row = new QHBoxLayout;
  cbMaxSize_ = new QComboBox(sizes);
  cbMaxSize_->setObjectName(QStringLiteral("cbMaxSize"));
  for (int size : TPictureResizeQuestion::kMaxSizes) cbMaxSize_->addItem(QString::number(size));
  row->addWidget(cbMaxSize_);
  row->addWidget(new QLabel(QStringLiteral("pixels"), sizes));
  row->addStretch();
  sizeLayout->addLayout(row);
  lblSize_ = new QLabel(sizes);
  lblSize_->setObjectName(QStringLiteral("lblSize"));
  lblSize_->setTextFormat(Qt::PlainText);
  QPalette grey = lblSize_->palette();
  grey.setColor(QPalette::WindowText, Qt::gray);
  lblSize_->setPalette(grey);
  sizeLayout->addWidget(lblSize_);
  layout->addWidget(sizes);

  auto* options = new QGroupBox(this);
  options->setObjectName(QStringLiteral("rgResizeOptions"));
  auto* optionLayout = new QVBoxLayout(options);
  rgResizeOptions_ = new QButtonGroup(this);
  int id = 0;
  for (std::string_view answer : TPictureResizeQuestion::kAnswers) {
    auto* radio = new QRadioButton(ToQString(std::string(answer)), options);
    // Ids count from 0 in the order of kAnswers. Ask casts the checked id to TAnswer, so the enum
    // and the texts must stay in the same order.
    rgResizeOptions_->addButton(radio, id++);
    optionLayout->addWidget(radio);
  }
  layout->addWidget(options);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Connected last: adding the first item to the empty list already selects it, and at that moment
  // lblSize_ did not exist yet.
  connect(cbMaxSize_, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeText(); });
}

void TdlgResizePic::SelectAnswer(int answer) {
  // An id without a button leaves the selection as it is.
  if (QAbstractButton* button = rgResizeOptions_->button(answer)) button->setChecked(true);
}

void TdlgResizePic::UpdateSizeText() {
  // currentIndex is -1 when nothing is selected; the bound keeps the array index valid.
  const int index = std::max(cbMaxSize_->currentIndex(), 0);
  const int maximum = TPictureResizeQuestion::kMaxSizes[static_cast<std::size_t>(index)];
  lblSize_->setText(LabelText(TPictureResizeQuestion::SizeText(maximum, width_, height_)));
}

bool TdlgResizePic::Ask(int width, int height, TPictureResizeChoice& prefs) {
  width_ = width;
  height_ = height;
  const int index = TPictureResizeQuestion::MaxSizeIndexFor(prefs.MaximumResolution);
  // The list signals only a real change of index. When the index stays the same, the text would
  // still describe the previous picture, so it is refreshed directly.
  if (cbMaxSize_->currentIndex() == index) UpdateSizeText();
  else cbMaxSize_->setCurrentIndex(index);
  // Each question starts from this answer, so the choice made for an earlier picture does not
  // carry over.
  SelectAnswer(TPictureResizeQuestion::raYes);
  RunModal(*this);
  // The dialog closes only through OK; closing it otherwise still answers
  // with the radio item chosen, as OK would.
  const auto answer = static_cast<TPictureResizeQuestion::TAnswer>(std::max(rgResizeOptions_->checkedId(), 0));
  return TPictureResizeQuestion::Answer(answer, cbMaxSize_->currentIndex(), prefs);
}

}  // namespace rv
