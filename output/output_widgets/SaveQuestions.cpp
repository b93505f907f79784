/*
 * Asks a question with one button per choice and answers with the modal result of the button
 * pressed. TSaveQuestion does all the work; the two dialogs after it only supply the caption, the
 * text and the choices.
 */
#include "output/output_widgets/SaveQuestions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"

namespace rv {

TSaveQuestion::TSaveQuestion(const std::string& caption, const std::string& question,
                             const std::vector<TChoice>& choices, QWidget* parent)
    : TModalForm(parent) {
  setWindowTitle(ToQString(caption));
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  lblQuestion = new QLabel(ToQString(question), this);
  lblQuestion->setObjectName("lblQuestion");
  lblQuestion->setWordWrap(true);
  layout->addWidget(lblQuestion);
  for (const TChoice& choice : choices) {
    auto* button = new QPushButton(ToQString(choice.Caption), this);
    // The size is read before the button is added, so the names run btnChoice1, btnChoice2 and so
    // on.
    button->setObjectName(QString("btnChoice%1").arg(Buttons.size() + 1));
    // Copied by value, because the list of choices may be a temporary that is gone long before the
    // click.
    const int result = choice.ModalResult;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    layout->addWidget(button);
    Buttons.push_back(button);
  }
  // Enter takes the first choice, so the order of the list matters.
  if (!Buttons.empty()) Buttons.front()->setDefault(true);
  // The fixed width makes a long question wrap and the form grow downwards.
  setFixedWidth(320);
}

TdlgReportSave::TdlgReportSave(QWidget* parent)
    : TSaveQuestion("Save Report", "This report has been changed.  How should the changes be kept?",
                    {{"Save changes", mrOk}, {"Save as a new report", mrYes}, {"Do not save changes", mrCancel}},
                    parent) {}

TdlgCustomFormReportSave::TdlgCustomFormReportSave(QWidget* parent)
    : TSaveQuestion("Save Custom Report",
                    "This custom report has been changed.  Where should the changes be kept?",
                    {{"Save it for all sheets based on template", mrOk},
                     {"Save it just for this quote sheet", mrYes},
                     {"Don't save it.", mrCancel}},
                    parent) {}

}  // namespace rv
