#include "output/output_widgets/ModalForm.h"

#include "core/widgets/DialogPrompts.h"

namespace rv {

void ShowFormError(QWidget* parent, const std::string& text, TDialogPrompts* prompts) {
  (prompts ? *prompts : UserPrompts()).ShowError(parent, text);
}

}  // namespace rv
