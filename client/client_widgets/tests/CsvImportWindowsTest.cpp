// The CSV import's windows through the database dialog's own prompts: the
// file, the script chosen in the install's Scripts folder when two are
// there, the name clash with a listed database, and the import sent to the
// port once the user merges.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

#include "client/client_widgets/DlgMergeImport.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

void TypeFileName(QFileDialog& files, const char* name) {
  auto* edit = files.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromLatin1(name));
}

constexpr char kScript[] = "Sub Data\n SetRVData \"ModelNumber\", CSVData(\"Model\")\nEnd Sub\n";

TEST(CsvImportWindows, ScriptChoiceAndNameClashThroughTheDialogsWindows) {
  test::TAppFirst app;
  test::TempFolder dir("csvwindows");
  const std::string scripts = dir.path() + "/System/Scripts/";
  std::filesystem::create_directories(scripts);
  WriteFileAtomic(scripts + "Layout A.cis", kScript);
  WriteFileAtomic(scripts + "Layout B.cis", kScript);
  const std::string csv = dir.path() + "/Sales.csv";
  WriteFileAtomic(csv, "Model\r\nS1\r\nS2\r\n");

  test::TRecordingDatabasePort port;
  TDlgSelectDatabase dialog;
  dialog.Mode = 2;
  dialog.Lists.Add("Sales", true);
  dialog.CsvImport.ScriptsFolder = scripts;
  dialog.Prepare(port, true);

  std::vector<std::string> seen;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    const std::string title = modal->windowTitle().toStdString();
    const bool first = seen.empty() || seen.back() != title;
    if (first) seen.push_back(title);
    // A file dialog is answered again on every tick until it has closed:
    // its view of the folder may still be loading when first asked.  The
    // name goes straight into its name field: selectFile() leaves the field
    // alone once it has the focus, which on a loaded machine it may have
    // before the first tick.
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      if (title == "Select CSV Import Script") {
        if (first) test::SaveScreenshot(*files, "client_csv_import_script_choice");
        EXPECT_EQ(files->directory().absolutePath().toStdString() + "/", scripts);
        TypeFileName(*files, "Layout B.cis");
      } else {
        files->setDirectory(QString::fromStdString(dir.path()));
        TypeFileName(*files, "Sales.csv");
      }
      QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    } else if (auto* clash = qobject_cast<TDlgImportDB*>(modal)) {
      test::SaveScreenshot(*clash, "client_csv_import_name_clash");
      clash->RadioMergeDB()->setChecked(true);
      clash->RadioMerge()->setChecked(true);
      clash->BtnImport()->click();
    } else {
      modal->close();  // the completion message
    }
  });
  answer.start(20);
  dialog.MenuItem("Import Master Data from CSV")->trigger();
  answer.stop();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1], "Select CSV Import Script");
  EXPECT_EQ(seen[2], "Import Master Data from CSV");
  EXPECT_EQ(port.Sent.back(), "1078 Sales merge 1 rows 2");
}

}  // namespace
}  // namespace rv
