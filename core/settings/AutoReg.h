// Auto-registered preference records: a record's settings are its published
// properties (core/xml/Properties.h), loaded and saved by name without any
// per-record code, in the registry store or in the folder registry, and
// written as XML.  A published property holding another record owned by
// this one is stored in a sub-key named after that record.
#pragma once

#include <string>
#include <string_view>

#include "core/xml/Properties.h"
#include "platform/win/Registry.h"

namespace rv {

class TNorvXMLWriter;

// The property routines work on any object with published properties.
// Each answers 0 when done and -1 when the key could not be opened.  A load
// that fails half-way (a wrong type, an unknown enumeration name) raises
// and leaves the object's properties as they were before the call.
int LoadObjectPropsFromRegistry(TPersistent& object, std::string_view name, TRegRoot root,
                                std::string_view keyPath);
int SaveObjectPropsToRegistry(const TPersistent& object, std::string_view name, TRegRoot root,
                              bool canCreate, std::string_view keyPath);
int LoadObjectPropsFromFolder(TPersistent& object, std::string_view name, const std::string& folderRoot,
                              std::string_view keyPath);
int SaveObjectPropsToFolder(const TPersistent& object, std::string_view name, const std::string& folderRoot,
                            bool canCreate, std::string_view keyPath);
// One leaf element per property (sub-records as elements holding theirs).
void WriteObjectPropsToXML(const TPersistent& object, std::string_view name, TNorvXMLWriter& writer);

class TAutoRegRecord : public TPersistent {
public:
  // A root record has no parent; sub-records are made with their name and
  // the record that owns them.
  explicit TAutoRegRecord(std::string name = {}, TAutoRegRecord* parent = nullptr);
  ~TAutoRegRecord() override = default;
  TAutoRegRecord(const TAutoRegRecord&) = delete;
  TAutoRegRecord& operator=(const TAutoRegRecord&) = delete;

  bool UseRegistry = true;
  std::string FolderKey;   // key path of a root record, ending in "\"
  std::string FolderRoot;  // root of the folder registry, ending in "/"
  bool CanCreate = false;
  TRegRoot RootKey = TRegRoot::HKEY_LOCAL_MACHINE;
  std::string Name;
  std::string RegistryKey;  // key path of a root record, ending in "\"
  TAutoRegRecord* Parent = nullptr;

  virtual void SetFolderRoot(const std::string& folder);
  bool IsPropertyStored(std::string_view propertyName) const;

  int Load();
  int LoadFromRegistry();
  int LoadFromFolder();
  int Save() const;
  int SaveToRegistry() const;
  int SaveToFolder() const;
  void WriteXML(TNorvXMLWriter& writer) const;
  // The declaration line and the properties as top-level elements.
  std::string GetXMLText() const;
  // Reads what GetXMLText writes, with or without one enclosing element.
  // Properties that the text does not name keep their values; on an error
  // nothing changes.
  void LoadFromXMLText(std::string_view text);

  // "Plugins.Backup.BackupDir": the value BackupDir of the key
  // Plugins\Backup\ below this record's folder key; "" when the key is
  // missing.  WriteFolderValue writes a string there only when the key
  // already exists.
  std::string ReadFolderValue(std::string_view dottedPath) const;
  void WriteFolderValue(std::string_view dottedPath, const std::string& text) const;

  void SetUseRegistry(bool value) { Root().UseRegistry = value; }
  std::string GetRegistryKey() const;
  std::string GetFolderKey() const;
  std::string GetFolderRoot() const { return Root().FolderRoot; }
  bool GetUseRegistry() const { return Root().UseRegistry; }
  bool GetCanCreate() const { return Root().CanCreate; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  const TAutoRegRecord& Root() const;
  TAutoRegRecord& Root();
  // The key of this record below the root's: each record's Name + "\".
  std::string RelativeKey() const;
};

}  // namespace rv
