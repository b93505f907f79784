#include "output/output_widgets/ModalForm.h"

#include "core/widgets/DialogPrompts.h"

namespace rv {

void AddOkCancelRow(TModalForm& form, QBoxLayout& layout, bool centred, bool okCloses, QPushButton*& ok,
                    QPushButton*& cancel, const char* okCaption) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok = new QPushButton(okCaption, &form);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", &form);
  cancel->setObjectName("btnCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  if (centred) row->addStretch(1);
  layout.addLayout(row);
  if (okCloses) QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
  QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
}

void ShowFormError(QWidget* parent, const std::string& text, TDialogPrompts* prompts) {
  (prompts ? *prompts : UserPrompts()).ShowError(parent, text);
}

}  // namespace rv
