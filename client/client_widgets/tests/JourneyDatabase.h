// The journeys' database: the answer to the database dialog the main
// window's start-up shows (a timer on the event loop waits for the dialog
// and opens the database named, or cancels it when the name is empty), the
// same answer to any other modal dialog, and what sqlite3 reads from the
// stored files.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "client/client_widgets/DlgSelectDatabase.h"
#include "testsupport/ShellCommand.h"

namespace rv::test {

// Answers the next modal dialog of type T from the event loop; what the
// answer raises fails the test and rejects the dialog.
template <class T>
void AnswerModal(std::function<void(T&)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    try {
      answer(*dialog);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "answering the dialog: " << e.what();
      dialog->reject();
    }
  });
  timer->start();
}

inline void AnswerDatabaseDialog(const std::string& name) {
  AnswerModal<TDlgSelectDatabase>([name](TDlgSelectDatabase& dialog) {
    if (name.empty()) return dialog.done(TDlgSelectDatabase::mrCancelled);
    const auto found = dialog.ListDBs()->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    if (found.isEmpty()) {
      ADD_FAILURE() << "the dialog does not list " << name;
      return dialog.done(TDlgSelectDatabase::mrCancelled);
    }
    dialog.ListDBs()->selectRow(found.front()->row());
    dialog.BtnOpenDB()->click();
  });
}

// The one answer sqlite3 gives from the files of a database folder.
inline std::string QueryDatabase(const std::string& folder, const std::string& sql) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    auto run = RunCommand("sqlite3 -readonly " + ShellQuote(entry.path().string()) + " " + ShellQuote(sql) +
                          " 2>/dev/null");
    if (run.exitCode != 0) continue;
    while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run.output;
  }
  return "(no table)";
}

}  // namespace rv::test
