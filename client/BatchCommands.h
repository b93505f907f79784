// The "Product Batch" commands of the main window: loading, clearing,
// creating and editing the one batch, and adding the side bar's find
// results to it.  The batch file is TRVBatch's XML (read by our XML
// reader, which expands no DOCTYPE or entity).  Every command ends with
// the active-batch switch: while the batch has a BatchID the list is
// grouped by batch and the batch commands are on.  Dialogs, the product
// selection and the switch's widgets are the window's (TBatchCommandsHost).
#pragma once

#include <string>
#include <vector>

#include "client/SessionCommands.h"
#include "core/data/Products.h"

namespace rv {

class TRVBatch;
struct TClientOptions;

inline constexpr int kPurposeBatchCreate = 10;
inline constexpr int kPurposeBatchEdit = 11;

class TBatchCommandsHost {
public:
  virtual ~TBatchCommandsHost() = default;
  virtual void LogEvent(const std::string& text) = 0;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  // The open or save dialog of batch files starting in folder (the save
  // dialog proposing name); "" when cancelled.
  virtual std::string AskBatchFile(bool save, const std::string& folder, const std::string& name) = 0;
  // The create-batch dialog; false when cancelled.
  virtual bool AskBatchName(std::string& name) = 0;
  // The product selection for the purpose; false when cancelled or when it
  // had no products to offer.  checked: the products marked.
  virtual bool SelectProducts(int purpose, std::vector<TRVModelDash>& checked) = 0;
  // The side bar's find results.
  virtual std::vector<TRVModelDash> FoundProducts() = 0;
  // The user's desktop folder.
  virtual std::string DesktopFolder() = 0;
  // The active-batch switch: the grouping, the "BatchActive" commands, the
  // side bar's add-to-batch entry and the rebuilt list.
  virtual void BatchSwitched(bool active) = 0;
};

class TBatchCommands {
public:
  // options: the user's options (LASTBATCHDIR, BATCHTYPE).
  TBatchCommands(TRVBatch& batch, TClientOptions& options, TBatchCommandsHost& host)
      : batch_(batch), options_(options), host_(host) {}

  void Load();
  void Clear();
  // fromFind: the side bar's find results make the batch.
  void Create(bool fromFind);
  void AddRemove();
  void AddFromFind();
  // The batch dialogs' first folder: the last batch folder, else the
  // desktop.
  std::string InitialFolder();

private:
  // Writes the batch (clears it when it has no products) and confirms.
  void Save(const TClientMessage& confirmation);
  void Switch();
  void RememberFolder(const std::string& file);

  TRVBatch& batch_;
  TClientOptions& options_;
  TBatchCommandsHost& host_;
};

}  // namespace rv
