// What the value-edit tests share: a prompt service that records every
// question and answers from a script, an environment that uses it, and a
// stand-in for the sheet that stores what an edit commits into its link.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/controls/RVControls.h"

namespace rv::test {

class TRecordingPrompts : public IPromptService {
public:
  std::vector<TPromptRequest> Asked;
  std::vector<int> Answers;  // used in turn; then the request's default
  std::function<void()> WhileAsking;  // what the view does while the dialog is open
  int Ask(const TPromptRequest& request) override {
    Asked.push_back(request);
    if (WhileAsking) WhileAsking();
    if (Asked.size() <= Answers.size()) return Answers[Asked.size() - 1];
    return request.DefaultResult;
  }
};

// The value, master and default of a link, set in the order a fill sets them.
inline void SetValues(TRVLink& link, const std::string& value, const std::string& master,
                      const std::string& defaultValue) {
  link.SetDefaultString(defaultValue);
  link.SetMasterData(master);
  link.SetData(value);
  link.RefreshCompareState(link.GetDataString());
}

struct TValueEditFixture {
  std::shared_ptr<TRecordingPrompts> Prompts = std::make_shared<TRecordingPrompts>();
  SheetEnvironment Env;
  std::vector<std::string> Committed;  // every value the edits handed to the sheet

  TValueEditFixture() { Env.Prompts = Prompts; }

  // The edit uses this environment, and what it commits is stored as the
  // sheet would store it.
  void Wire(TRvcEdit& edit) {
    edit.SetEnvironment(Env);
    edit.OnChangeData = [this](TRvcEdit* e, const std::string&, int, const std::string& value) {
      Committed.push_back(value);
      e->RVLink().SetData(value);
    };
  }

  // The user enters the edit, replaces its text and leaves.
  static void Type(TRvcEdit& edit, const std::string& text) {
    edit.DoEnter();
    edit.TextTyped(text, static_cast<int>(text.size()));
    edit.DoExit();
  }
};

// Edit models placed at (10, top), 120 x 21, linked to "Field" and wired to
// a fixture.  Views hold references to them, so a test declares its list
// before whatever owns the views.
class TEditModels {
public:
  explicit TEditModels(TValueEditFixture& fx) : fx_(fx) {}
  template <class T>
  T& Add(int top) {
    auto model = std::make_unique<T>();
    model->Left = 10;
    model->Top = top;
    model->Width = 120;
    model->Height = 21;
    model->RVLink().SetDataName("Field");
    fx_.Wire(*model);
    T& m = *model;
    models_.push_back(std::move(model));
    return m;
  }

private:
  TValueEditFixture& fx_;
  std::vector<std::unique_ptr<TRvcEdit>> models_;
};

}  // namespace rv::test
