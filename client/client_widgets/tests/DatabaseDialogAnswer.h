// The journeys' answer to the database dialog the main window's start-up
// shows: a timer on the event loop waits for the dialog and opens the
// database named, or cancels it when the name is empty.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <string>

#include "client/client_widgets/DlgSelectDatabase.h"

namespace rv::test {

inline void AnswerDatabaseDialog(const std::string& name) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, name] {
    auto* dialog = qobject_cast<TDlgSelectDatabase*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    if (name.empty()) return dialog->done(TDlgSelectDatabase::mrCancelled);
    const auto found = dialog->ListDBs()->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    if (found.isEmpty()) {
      ADD_FAILURE() << "the dialog does not list " << name;
      return dialog->done(TDlgSelectDatabase::mrCancelled);
    }
    dialog->ListDBs()->selectRow(found.front()->row());
    dialog->BtnOpenDB()->click();
  });
  timer->start();
}

}  // namespace rv::test
