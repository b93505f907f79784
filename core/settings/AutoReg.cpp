/*
 * Copies property values between an object and a store of named values, going down into the
 * sub-records the object owns. The public routines wrap the registry or the folder registry in a
 * TValueStore and pass it to LoadWalk or SaveWalk. Loads run inside LoadAllOrNothing, which
 * restores a snapshot when anything throws. A store has one open key shared by the whole walk, so
 * each level must reopen its own key after a sub-record. XML has its own reader and writer, but
 * follows the same tests for sub-records and streamed kinds. TAutoRegRecord works out the keys,
 * mostly from its root record, and calls these routines.
 */
#include "core/settings/AutoReg.h"

#include <cstring>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "core/settings/FolderRegistry.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// ---- where values live --------------------------------------------------

// The two stores a record can live in, behind one small interface so that
// the property walk is written once.
class TValueStore {
public:
  virtual ~TValueStore() = default;
  // Selects the key that the reads and writes below refer to, replacing the one opened before. It
  // must answer true before they are used.
  virtual bool Open(const std::string& keyPath, bool canCreate) = 0;
  virtual bool Exists(const std::string& name) = 0;
  virtual std::int64_t ReadInt(const std::string& name) = 0;
  virtual void WriteInt(const std::string& name, std::int64_t value) = 0;
  virtual std::string ReadStr(const std::string& name) = 0;
  virtual void WriteStr(const std::string& name, const std::string& value) = 0;
  virtual double ReadFloat(const std::string& name) = 0;
  virtual void WriteFloat(const std::string& name, double value) = 0;
};

class TRegistryValueStore : public TValueStore {
public:
  explicit TRegistryValueStore(TRegRoot root) : reg_(root) {}
  bool Open(const std::string& keyPath, bool canCreate) override {
    // Key paths count from the root, not from the key last opened, so that key is closed and the
    // path gets a leading backslash.
    reg_.CloseKey();
    return reg_.OpenKey("\\" + keyPath, canCreate);
  }
  bool Exists(const std::string& name) override { return reg_.ValueExists(name); }
  std::int64_t ReadInt(const std::string& name) override { return reg_.ReadInteger(name); }
  void WriteInt(const std::string& name, std::int64_t value) override {
    // The registry keeps 32-bit integers; a wider value is refused rather
    // than stored as a different number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      throw ERegistryException("The value of '" + name + "' does not fit a 32-bit registry integer");
    // The range check above makes this cast exact.
    reg_.WriteInteger(name, static_cast<std::int32_t>(value));
  }
  std::string ReadStr(const std::string& name) override { return reg_.ReadString(name); }
  void WriteStr(const std::string& name, const std::string& value) override { reg_.WriteString(name, value); }
  double ReadFloat(const std::string& name) override {
    const std::string bytes = reg_.ReadBinaryData(name);
    // The size is checked before the copy, so a shorter value is never read past its end and one
    // of another kind is reported instead of misread.
    if (bytes.size() != sizeof(double)) throw ERegistryException("Invalid data type for '" + name + "'");
    double v = 0;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
  }
  void WriteFloat(const std::string& name, double value) override {
    // The raw bytes of the double are stored, in the machine's own layout, and ReadFloat copies
    // them back unchanged.
    reg_.WriteBinaryData(name, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  }

private:
  TRegistry reg_;
};

class TFolderValueStore : public TValueStore {
public:
  explicit TFolderValueStore(const std::string& root) { reg_.SetRootFolder(root); }
  bool Open(const std::string& keyPath, bool canCreate) override { return reg_.OpenKey(keyPath, canCreate); }
  bool Exists(const std::string& name) override { return reg_.ValueExists(name); }
  std::int64_t ReadInt(const std::string& name) override { return reg_.ReadInteger(name); }
  void WriteInt(const std::string& name, std::int64_t value) override {
    // The same limit as in the registry store, so a record can move between the two. 3000000000 is
    // refused here, where the cast would otherwise turn it into another number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      throw ENorvRegFolderException("The value of '" + name + "' does not fit a 32-bit integer");
    reg_.WriteInteger(name, static_cast<int>(value));
  }
  std::string ReadStr(const std::string& name) override { return reg_.ReadString(name); }
  void WriteStr(const std::string& name, const std::string& value) override { reg_.WriteString(name, value); }
  double ReadFloat(const std::string& name) override { return reg_.ReadFloat(name); }
  void WriteFloat(const std::string& name, double value) override { reg_.WriteFloat(name, value); }

private:
  TNorvRegFolder reg_;
};

// ---- the property walk ----------------------------------------------------

std::string JoinKey(std::string_view keyPath, std::string_view name) {
  // "Forms" and "Backup" give "Forms\Backup\", and so does "Forms\" with "Backup". An empty path
  // gives just "Backup\", with no leading separator.
  std::string key(keyPath);
  if (!key.empty() && key.back() != '\\' && key.back() != '/') key += '\\';
  return key + std::string(name) + "\\";
}

// The sub-record a property holds, when it is a record owned by object.
const TAutoRegRecord* SubRecord(const TPersistent& object, const TPropInfo& p) {
  if (p.Kind != TPropKind::pkObject || !p.GetObject) return nullptr;
  const auto* sub = dynamic_cast<const TAutoRegRecord*>(p.GetObject(object));
  // Only the owner may follow a record; a property that merely refers to a record owned elsewhere
  // is skipped, so it is not stored twice or walked in a circle. For an object that is not a
  // record the cast gives null, and only a record without a parent matches.
  if (!sub || sub->Parent != dynamic_cast<const TAutoRegRecord*>(&object)) return nullptr;
  return sub;
}

// The walks, the snapshot and the XML code all ask this. A kind added here also needs a case in
// LoadProp and SaveProp, or it is silently passed over there, and the snapshot must be able to
// hold it.
bool IsStreamedKind(TPropKind kind) {
  switch (kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar:
    case TPropKind::pkEnum:
    case TPropKind::pkSet:
    case TPropKind::pkFloat:
    case TPropKind::pkString: return true;
    default: return false;  // lists, binary data and other objects are not settings
  }
}

// The caller has checked that the value exists. Whatever throws here is undone by LoadAllOrNothing
// further up.
void LoadProp(TPersistent& object, const TPropInfo& p, TValueStore& store) {
  const std::string& n = p.Name;
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar: p.SetOrd(object, store.ReadInt(n)); break;
    case TPropKind::pkEnum: {
      const std::string text = store.ReadStr(n);
      // Empty text counts as "not set" and keeps the current value, while text that names no
      // member of the enumeration is an error.
      if (text.empty()) break;
      const int v = StrToEnum(*p.Enum, text);
      if (v < 0) throw EPropertyError("Invalid property value '" + text + "' for " + n);
      p.SetOrd(object, v);
      break;
    }
    case TPropKind::pkSet: p.SetOrd(object, TextToSet(*p.Enum, store.ReadStr(n))); break;
    case TPropKind::pkFloat: p.SetFloat(object, store.ReadFloat(n)); break;
    case TPropKind::pkString: p.SetStr(object, store.ReadStr(n)); break;
    default: break;
  }
}

void SaveProp(const TPersistent& object, const TPropInfo& p, TValueStore& store) {
  const std::string& n = p.Name;
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar: store.WriteInt(n, p.GetOrd(object)); break;
    // Enumerations are stored as text, not as numbers; LoadProp turns the text back with
    // StrToEnum.
    case TPropKind::pkEnum: store.WriteStr(n, EnumToStr(*p.Enum, p.GetOrd(object))); break;
    case TPropKind::pkSet:
      // XmlValue passes the same arguments, so a set reads the same in a store and in XML.
      store.WriteStr(n, SetToText(*p.Enum, static_cast<std::uint32_t>(p.GetOrd(object)), false, ","));
      break;
    case TPropKind::pkFloat: store.WriteFloat(n, p.GetFloat(object)); break;
    case TPropKind::pkString: store.WriteStr(n, p.GetStr(object)); break;
    default: break;
  }
}

// Answers -1 only when the object's own key cannot be opened. The result for a sub-record is
// ignored, so one without a key keeps its values, as does any property without a stored value.
int LoadWalk(TPersistent& object, TValueStore& store, const std::string& keyPath) {
  if (!store.Open(keyPath, false)) return -1;
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    if (const TAutoRegRecord* sub = SubRecord(object, *p)) {
      // SubRecord hands out const pointers because saving uses it too. The object came in writable
      // here, so its own sub-record may be written.
      LoadWalk(*const_cast<TAutoRegRecord*>(sub), store, JoinKey(keyPath, sub->Name));
      // The recursion left the store on the sub-record's key. Without this, the properties that
      // follow would be looked up there.
      store.Open(keyPath, false);
    } else if (IsStreamedKind(p->Kind)) {
      if (store.Exists(p->Name)) LoadProp(object, *p, store);
    }
  }
  return 0;
}

int SaveWalk(const TPersistent& object, TValueStore& store, const std::string& keyPath, bool canCreate) {
  if (!store.Open(keyPath, canCreate)) return -1;
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    if (const TAutoRegRecord* sub = SubRecord(object, *p)) {
      // Keys of sub-records are created whatever canCreate says; that flag guards only the key the
      // save starts from. If that key is missing and may not be created, the walk has already
      // answered -1 and written nothing.
      SaveWalk(*sub, store, JoinKey(keyPath, sub->Name), true);
      // Back to this object's key, or the remaining values would be written among the
      // sub-record's.
      store.Open(keyPath, canCreate);
    } else if (IsStreamedKind(p->Kind)) {
      SaveProp(object, *p, store);
    }
  }
  return 0;
}

// A copy of every streamed value of an object and its sub-records, so that
// a load that fails half-way can put everything back.
class TPropSnapshot {
public:
  explicit TPropSnapshot(TPersistent& object) { Take(object, 0); }
  // Values go back through the property setters, so anything a setter does besides storing happens
  // again. The type held in the variant picks the setter: whole numbers, characters, enumerations
  // and sets all share the integer form.
  void Restore() {
    for (auto& s : saved_) {
      if (auto* o = std::get_if<std::int64_t>(&s.value)) s.prop->SetOrd(*s.object, *o);
      else if (auto* f = std::get_if<double>(&s.value)) s.prop->SetFloat(*s.object, *f);
      else s.prop->SetStr(*s.object, std::get<std::string>(s.value));
    }
  }

private:
  // Holds plain pointers, so the object and its sub-records must outlive the snapshot and must not
  // be replaced during the load.
  struct TSaved {
    TPersistent* object;
    const TPropInfo* prop;
    std::variant<std::int64_t, double, std::string> value;
  };
  void Take(TPersistent& object, int depth) {
    if (depth > 64) return;  // records do not nest this deep; guard against cycles
    for (const TPropInfo* p : object.GetClassInfo().Properties()) {
      if (const TAutoRegRecord* sub = SubRecord(object, *p)) {
        Take(*const_cast<TAutoRegRecord*>(sub), depth + 1);
      } else if (IsStreamedKind(p->Kind)) {
        if (p->Kind == TPropKind::pkFloat) saved_.push_back({&object, p, p->GetFloat(object)});
        else if (p->Kind == TPropKind::pkString) saved_.push_back({&object, p, p->GetStr(object)});
        else saved_.push_back({&object, p, p->GetOrd(object)});
      }
    }
  }
  std::vector<TSaved> saved_;
};

// Runs load and passes on its result. An answer of -1 needs no restoring, since a walk gives it
// before touching any property.
template <class F>
int LoadAllOrNothing(TPersistent& object, F load) {
  // Has to be taken before load runs; afterwards the old values are gone.
  TPropSnapshot before(object);
  try {
    return load();
  } catch (...) {
    before.Restore();
    // The original exception goes on to the caller once the values are back.
    throw;
  }
}

// Enumerations and sets get the same text as in the stores; other kinds use the general property
// text, which SetPropText reads back.
std::string XmlValue(const TPersistent& object, const TPropInfo& p) {
  switch (p.Kind) {
    case TPropKind::pkEnum: return EnumToStr(*p.Enum, p.GetOrd(object));
    case TPropKind::pkSet: return SetToText(*p.Enum, static_cast<std::uint32_t>(p.GetOrd(object)), false, ",");
    default: return GetPropText(object, p.Name);
  }
}

void ReadXmlInto(TPersistent& object, const TNorvXMLNode& node, int depth) {
  // The document sets the depth here, so the recursion needs a limit of its own.
  if (depth > MaxXMLDepth) throw EPropertyError("Preference XML nests too deep");
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    const TPropInfo* p = object.GetClassInfo().FindProperty(child->Name);
    // Elements that name no property are skipped, so text with extra settings still loads.
    if (!p) continue;
    if (const TAutoRegRecord* sub = SubRecord(object, *p)) {
      ReadXmlInto(*const_cast<TAutoRegRecord*>(sub), *child, depth + 1);
    } else if (IsStreamedKind(p->Kind)) {
      const std::string text = child->GetText();
      // Same rule as in LoadProp: an empty enumeration keeps its current value.
      if (p->Kind == TPropKind::pkEnum && text.empty()) continue;
      SetPropText(object, p->Name, text);
    }
  }
  // Sub-records are also written as elements named after the record.
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    const TAutoRegRecord* sub = SubRecord(object, *p);
    // The writer names the element after the record, which may differ from the property. If
    // property Backup holds a record named BackupSet, the loop above does not know <BackupSet> and
    // this one finds it. When both names agree, ignoring case, the first loop has already read the
    // element.
    if (!sub || sub->Name.empty() || SameText(sub->Name, p->Name)) continue;
    if (const TNorvXMLNode* child = node.FindChild(sub->Name))
      ReadXmlInto(*const_cast<TAutoRegRecord*>(sub), *child, depth + 1);
  }
}

// Whether the node's element children name properties of the object.
bool NamesProperties(const TPersistent& object, const TNorvXMLNode& node) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (child && child->NodeType == ntElement && object.GetClassInfo().FindProperty(child->Name)) return true;
  }
  return false;
}

}  // namespace

// ---- the routines -----------------------------------------------------------

int LoadObjectPropsFromRegistry(TPersistent& object, std::string_view, TRegRoot root, std::string_view keyPath) {
  TRegistryValueStore store(root);
  // The whole walk, sub-records included, runs under one snapshot, so an error deep inside also
  // undoes what the outer levels had loaded.
  return LoadAllOrNothing(object, [&] { return LoadWalk(object, store, std::string(keyPath)); });
}

int SaveObjectPropsToRegistry(const TPersistent& object, std::string_view, TRegRoot root, bool canCreate,
                              std::string_view keyPath) {
  TRegistryValueStore store(root);
  // No snapshot is needed: the object is const and only the store changes.
  return SaveWalk(object, store, std::string(keyPath), canCreate);
}

int LoadObjectPropsFromFolder(TPersistent& object, std::string_view, const std::string& folderRoot,
                              std::string_view keyPath) {
  TFolderValueStore store(folderRoot);
  return LoadAllOrNothing(object, [&] { return LoadWalk(object, store, std::string(keyPath)); });
}

int SaveObjectPropsToFolder(const TPersistent& object, std::string_view, const std::string& folderRoot,
                            bool canCreate, std::string_view keyPath) {
  TFolderValueStore store(folderRoot);
  return SaveWalk(object, store, std::string(keyPath), canCreate);
}

// The object itself gets no enclosing element; its properties land wherever the writer stands.
// Only sub-records open an element, named after the record and not the property, which is why
// ReadXmlInto makes a second pass.
void WriteObjectPropsToXML(const TPersistent& object, std::string_view, TNorvXMLWriter& writer) {
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    if (const TAutoRegRecord* sub = SubRecord(object, *p)) {
      writer.StartElement(sub->Name);
      WriteObjectPropsToXML(*sub, sub->Name, writer);
      writer.EndElement();
    } else if (IsStreamedKind(p->Kind)) {
      writer.WriteElement(p->Name, XmlValue(object, *p));
    }
  }
}

// ---- TAutoRegRecord ---------------------------------------------------------

TAutoRegRecord::TAutoRegRecord(std::string name, TAutoRegRecord* parent)
    : Name(std::move(name)), Parent(parent) {}

const TClassInfo& TAutoRegRecord::StaticClassInfo() {
  // Built once, on the first call. No property is added here, so plain fields such as Name,
  // FolderKey and CanCreate are not saved as settings.
  static const TClassInfo info = TClassBuilder<TAutoRegRecord>("TAutoRegRecord", &TPersistent::StaticClassInfo()).Build();
  return info;
}

// GetFolderRoot reads the field of the root record, so the folder has to be set there to take
// effect for loads and saves.
void TAutoRegRecord::SetFolderRoot(const std::string& folder) {
  FolderRoot = IncludeTrailingSeparator(folder);
}

bool TAutoRegRecord::IsPropertyStored(std::string_view propertyName) const {
  // An unknown name answers false, the same as a property that is not stored.
  const TPropInfo* p = GetClassInfo().FindProperty(propertyName);
  return p && p->IsStored(*this);
}

// Follows Parent up to the record that has none. The chain must not loop, or this would not end.
const TAutoRegRecord& TAutoRegRecord::Root() const {
  const TAutoRegRecord* r = this;
  while (r->Parent) r = r->Parent;
  return *r;
}

TAutoRegRecord& TAutoRegRecord::Root() {
  TAutoRegRecord* r = this;
  while (r->Parent) r = r->Parent;
  return *r;
}

// The root adds nothing, so its own Name is never part of a key. For a root holding Plugins, which
// holds Backup, the result for Backup is "Plugins\Backup\".
std::string TAutoRegRecord::RelativeKey() const {
  if (!Parent) return {};
  return Parent->RelativeKey() + Name + "\\";
}

// The two parts are simply joined, so the root's key must end in a backslash: "Software\App" would
// run into "Plugins\" as "Software\AppPlugins\".
std::string TAutoRegRecord::GetRegistryKey() const { return Root().RegistryKey + RelativeKey(); }
std::string TAutoRegRecord::GetFolderKey() const { return Root().FolderKey + RelativeKey(); }

// The root's setting decides, so all records of one tree use the same store.
int TAutoRegRecord::Load() { return GetUseRegistry() ? LoadFromRegistry() : LoadFromFolder(); }

int TAutoRegRecord::LoadFromRegistry() {
  return LoadObjectPropsFromRegistry(*this, Name, RootKey, GetRegistryKey());
}

int TAutoRegRecord::LoadFromFolder() {
  return LoadObjectPropsFromFolder(*this, Name, GetFolderRoot(), GetFolderKey());
}

int TAutoRegRecord::Save() const { return GetUseRegistry() ? SaveToRegistry() : SaveToFolder(); }

int TAutoRegRecord::SaveToRegistry() const {
  return SaveObjectPropsToRegistry(*this, Name, RootKey, GetCanCreate(), GetRegistryKey());
}

int TAutoRegRecord::SaveToFolder() const {
  // Whether a missing key may be created is also the root's decision; if not, the save answers -1.
  return SaveObjectPropsToFolder(*this, Name, GetFolderRoot(), GetCanCreate(), GetFolderKey());
}

void TAutoRegRecord::WriteXML(TNorvXMLWriter& writer) const { WriteObjectPropsToXML(*this, Name, writer); }

std::string TAutoRegRecord::GetXMLText() const {
  TNorvXMLWriter writer;
  WriteXML(writer);
  return writer.GetXMLText();
}

void TAutoRegRecord::LoadFromXMLText(std::string_view text) {
  TNorvXMLReader reader;
  // Must be set before parsing, since the nodes are read from the tree afterwards.
  reader.BuildDom = true;
  // The text is parsed before the object is touched; only the walk below changes properties.
  reader.ParseString(text);
  const TNorvXMLNode& doc = reader.Dom();
  // With one enclosing element the properties are its children.
  const TNorvXMLNode* top = &doc;
  // The names are tested first because a lone element may be a property itself. A record with one
  // property writes a single top-level element, and taking that for a wrapper would lose the
  // value.
  if (!NamesProperties(*this, doc) && doc.ChildCount() == 1 && doc.GetChildNode(0)) top = doc.GetChildNode(0);
  LoadAllOrNothing(*this, [&] {
    ReadXmlInto(*this, *top, 0);
    // ReadXmlInto gives no result, but LoadAllOrNothing expects an int.
    return 0;
  });
}

namespace {
struct TDottedPath {
  std::string key;    // relative key, "\" separated, ending in "\"
  std::string value;  // the value name
};
// Only the last dot separates the value name; the earlier ones become key separators. "A.B.C"
// gives key "A\B\" and value "C". Without a dot the key is empty and the value belongs to the
// record's own key. A value name containing a dot cannot be reached this way.
TDottedPath SplitDotted(std::string_view dottedPath) {
  std::string path(dottedPath);
  const auto first = path.find_first_not_of(" \t");
  const auto last = path.find_last_not_of(" \t");
  // Text of only spaces and tabs becomes an empty path, which keeps substr from being called with
  // npos as its start.
  path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
  TDottedPath out;
  const auto dot = path.rfind('.');
  out.value = dot == std::string::npos ? path : path.substr(dot + 1);
  if (dot != std::string::npos) {
    out.key = path.substr(0, dot);
    for (char& c : out.key)
      if (c == '.') c = '\\';
    out.key += '\\';
  }
  return out;
}
}  // namespace

std::string TAutoRegRecord::ReadFolderValue(std::string_view dottedPath) const {
  const TDottedPath p = SplitDotted(dottedPath);
  TNorvRegFolder reg;
  reg.SetRootFolder(GetFolderRoot());
  // Opened without creating, so reading never leaves a new key behind. The folder registry is used
  // even when the record keeps its settings in the registry.
  if (!reg.OpenKey(GetFolderKey() + p.key, false)) return {};
  return reg.ReadText(p.value);
}

void TAutoRegRecord::WriteFolderValue(std::string_view dottedPath, const std::string& text) const {
  const TDottedPath p = SplitDotted(dottedPath);
  TNorvRegFolder reg;
  reg.SetRootFolder(GetFolderRoot());
  // A missing key ends the call quietly: the caller gets no sign that nothing was written.
  if (!reg.OpenKey(GetFolderKey() + p.key, false)) return;
  // The text is written as a string, with no check against the kind of any property of that name.
  reg.WriteString(p.value, text);
}

}  // namespace rv
