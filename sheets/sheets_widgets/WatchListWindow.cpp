/*
 * Keeps watch expressions in two parallel stores, the strings in watches_ and the rows of the list
 * widget, where row i shows watch i; adding and removing must change both. Refresh evaluates the
 * expressions with the borrowed engine and writes the results into the value column. SetEngine
 * does not refresh by itself, so a Refresh has to follow it before the list shows the new state.
 */
#include "sheets/sheets_widgets/WatchListWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"
#include "platform/script/Engine.h"

namespace rv {

std::string TypedValueText(const script::Value& value) {
  using script::VarKind;
  // Refresh turns this "" into "(unassigned)"; an empty string value comes out as ": string" and
  // is not mistaken for it.
  if (value.IsNull() || value.IsEmpty()) return {};
  std::string text;
  try {
    text = value.IsArray() ? std::string() : value.ToString();
  } catch (const std::exception&) {
    text = "????";
  }
  switch (value.Kind()) {
    case VarKind::Integer:
    case VarKind::Int64: return text + ": integer";
    case VarKind::Double: return text + ": double";
    case VarKind::Date: return text + ": TDateTime";
    case VarKind::Boolean: return text + ": boolean";
    case VarKind::String: return text + ": string";
    case VarKind::Array: return text + ": array";
    default: return text;
  }
}

TWatchListWindow::TWatchListWindow(QWidget* parent) : QDialog(parent, Qt::Tool), list_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("WatchList"));
  setWindowTitle(QStringLiteral("Watch List"));
  list_->setHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value")});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* add = new QPushButton(QStringLiteral("&Add..."));
  auto* remove = new QPushButton(QStringLiteral("&Remove"));
  connect(add, &QPushButton::clicked, this, &TWatchListWindow::AskAndAddWatch);
  connect(remove, &QPushButton::clicked, this, &TWatchListWindow::RemoveCurrent);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(420, 220);
  // The default of a replaceable hook. Cancelling and blank input both give nothing; surrounding
  // spaces are cut off.
  AskExpression = [this]() -> std::optional<std::string> {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Add Watch"), QStringLiteral("Expression:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || text.trimmed().isEmpty()) return std::nullopt;
    return FromQString(text.trimmed());
  };
}

void TWatchListWindow::AddWatch(const std::string& expression) {
  watches_.push_back(expression);
  list_->addTopLevelItem(new QTreeWidgetItem(QStringList{ToQString(expression), QString()}));
  // This evaluates the older watches again as well, with the calls they contain.
  Refresh();
}

void TWatchListWindow::AskAndAddWatch() {
  // Calling an empty std::function would throw.
  if (!AskExpression) return;
  if (std::optional<std::string> e = AskExpression()) AddWatch(*e);
}

void TWatchListWindow::RemoveCurrent() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  // Without a current item the index is -1 and nothing is removed.
  if (row < 0) return;
  // Taking the item out passes its ownership here, hence the delete.
  delete list_->takeTopLevelItem(row);
  watches_.erase(watches_.begin() + row);
}

void TWatchListWindow::Refresh() {
  for (int i = 0; i < Count(); ++i) {
    std::string text;
    if (!engine_) {
      text = "(not running)";
    } else {
      // Caught per watch, so that one failing expression does not keep the rest from being
      // evaluated.
      try {
        text = TypedValueText(engine_->Evaluate(watches_[static_cast<std::size_t>(i)]));
        if (text.empty()) text = "(unassigned)";
      } catch (const std::exception& e) {
        text = std::string("Error: ") + e.what();
      }
    }
    list_->topLevelItem(i)->setText(1, ToQString(text));
  }
}

// Needs i from 0 to Count() - 1; topLevelItem gives null outside that range.
std::string TWatchListWindow::ValueText(int i) const { return FromQString(list_->topLevelItem(i)->text(1)); }

}  // namespace rv
