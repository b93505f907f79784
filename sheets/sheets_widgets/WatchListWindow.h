// The watch list of the script debugger: expressions the user typed,
// evaluated at each pause in the scope of the paused statement; an error
// stands in place of a value.  Watches run what the user wrote, calls
// included: the user asked for them.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;

namespace rv {

namespace script {
class Engine;
class Value;
}

class TWatchListWindow : public QDialog {
  Q_OBJECT
public:
  explicit TWatchListWindow(QWidget* parent = nullptr);

  void SetEngine(script::Engine* engine) { engine_ = engine; }
  void AddWatch(const std::string& expression);
  // Asks for an expression (AskExpression) and adds it.
  void AskAndAddWatch();
  void RemoveCurrent();
  // Every watch evaluated again (without an engine: "(not running)").
  void Refresh();
  int Count() const { return static_cast<int>(watches_.size()); }
  // The value text of watch i, as the list shows it.
  std::string ValueText(int i) const;

  // The add-watch dialog: the expression, or nothing when cancelled.
  std::function<std::optional<std::string>()> AskExpression;

private:
  QTreeWidget* list_;
  std::vector<std::string> watches_;
  script::Engine* engine_ = nullptr;
};

// A value as the debugger shows it: its text and type ("5: integer",
// "abc: string"; no type for kinds without a name here); "" for Null and
// unassigned values.
std::string TypedValueText(const script::Value& value);

}  // namespace rv
