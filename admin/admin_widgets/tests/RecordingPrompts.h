// Prompts that answer in the user's place for the window's tests: every
// message and error is kept, and each message answers its first button.
#pragma once

#include <string>
#include <vector>

#include "core/widgets/DialogPrompts.h"

namespace rv::test {

class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Shown;
  int Message(const TMessageDlgOptions& options) override {
    Shown.push_back(options);
    return 1;
  }
  void ShowError(QWidget*, const std::string& text) override {
    TMessageDlgOptions options;
    options.Msg = text;
    Shown.push_back(options);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TMessageDlgOptions& options : Shown) texts.push_back(options.Msg);
    return texts;
  }
};

}  // namespace rv::test
