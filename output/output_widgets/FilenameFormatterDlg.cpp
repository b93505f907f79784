#include "output/output_widgets/FilenameFormatterDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "output/dialogs/FilenameTemplate.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

struct TLetters {
  const char* Letters;
  const char* Meaning;
};
constexpr TLetters kLetters[] = {
    {"yy", "year with 2 digits"},          {"yyyy", "year with 4 digits"},
    {"m", "month number without leading zero"}, {"mm", "month number with 2 digits"},
    {"mmm", "short month name (Jan)"},     {"mmmm", "long month name (January)"},
    {"d", "day without leading zero"},     {"dd", "day with 2 digits"},
    {"h", "hour without leading zero"},    {"hh", "hour with 2 digits"},
    {"n", "minute without leading zero"},  {"nn", "minute with 2 digits"},
    {"s", "second without leading zero"},  {"ss", "second with 2 digits"},
    {"am/pm", "12-hour clock with am or pm"},
};

QString InstructionsHtml() {
  QString html =
      "Set the file name as it should appear during export for this retail template.  To add a date, type "
      "the following letters inside curly braces, for example: <b>Retailer - {&nbsp;yyyy-mm-dd&nbsp;}</b>"
      "<table cellspacing=0 cellpadding=1>";
  for (const TLetters& l : kLetters)
    html += QString("<tr><td><font color=red>%1</font></td><td>&nbsp;%2</td></tr>").arg(l.Letters, l.Meaning);
  return html + "</table>";
}

QLabel* BoldLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

TdlgFilenameFormatter::TdlgFilenameFormatter(const TFormatSettings& fs, QWidget* parent)
    : TModalForm(parent), Now([] { return rv::Now(); }), fs_(fs) {
  setWindowTitle("Default Filename");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BoldLabel("Filename (without extension):", this));
  auto* row = new QHBoxLayout;
  edTemplate = new QLineEdit(this);
  edTemplate->setObjectName("edTemplate");
  edTemplate->setFixedWidth(311);
  btnReset = new QPushButton("Reset", this);
  btnReset->setObjectName("btnReset");
  row->addWidget(edTemplate);
  row->addWidget(btnReset);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(BoldLabel("Preview:", this));
  lblPreview = new QLabel(this);
  lblPreview->setObjectName("lblPreview");
  lblPreview->setFont(MakeFont("Tahoma", 10));
  layout->addWidget(lblPreview);
  auto* box = new QGroupBox(" Instructions ", this);
  auto* boxLayout = new QVBoxLayout(box);
  auto* text = new QLabel(InstructionsHtml(), box);
  text->setFont(MakeFont("Courier New", 8));
  text->setWordWrap(true);
  text->setTextFormat(Qt::RichText);
  boxLayout->addWidget(text);
  layout->addWidget(box, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnOK);
  layout->addLayout(buttons);
  connect(edTemplate, &QLineEdit::textChanged, this, [this] { TemplateChanged(); });
  connect(btnReset, &QPushButton::clicked, this, [this] { edTemplate->setText(ToQString(default_)); });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  resize(426, 481);
}

void TdlgFilenameFormatter::Prepare(const std::string& defaultName, const std::string& current) {
  default_ = defaultName;
  edTemplate->setText(ToQString(current.empty() ? defaultName : current));
  TemplateChanged();  // also when the text did not change
}

bool TdlgFilenameFormatter::Execute(const std::string& defaultName, const std::string& current) {
  Prepare(defaultName, current);
  return exec() == mrOk;
}

void TdlgFilenameFormatter::TemplateChanged() {
  currentFilename_ = FromQString(edTemplate->text());
  QPalette palette = edTemplate->palette();
  palette.setColor(QPalette::Text, currentFilename_ == default_ ? QColor(Qt::gray) : QColor(Qt::black));
  edTemplate->setPalette(palette);
  lblPreview->setText(ToQString(ExpandFilenameTemplate(currentFilename_, Now(), fs_)));
}

}  // namespace rv
