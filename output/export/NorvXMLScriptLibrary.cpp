/*
 * Gives a script engine the TNorvXMLWriter class and makeAttr, and decides which files the scripts
 * may write. A script's object is a TScriptXMLWriter holding the real writer; its members reach
 * that writer through WriterOf, so using the object after Destroy is a script fault. File names
 * given by a script pass through ResolveFile, which tests them against folders_. The host has to
 * open folders with AllowFolder or AllowExportFolders before a script names a file, or each name
 * is refused.
 */
#include "output/export/NorvXMLScriptLibrary.h"

#include <memory>

#include "core/base/TextTrim.h"
#include "core/settings/Prefs.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {
namespace {

using script::CallContext;
using script::ScriptFault;
using script::Value;

constexpr std::uint8_t kTabIndent = 1;

// The script's object: the writer until Destroy frees it.
struct TScriptXMLWriter {
  std::unique_ptr<TNorvXMLWriter> writer;

  TNorvXMLWriter& Get() {
    if (!writer) throw ScriptFault("The TNorvXMLWriter has been destroyed");
    return *writer;
  }
};

TNorvXMLWriter& WriterOf(CallContext& c) { return c.Self<TScriptXMLWriter>().Get(); }

std::string Text(CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// Takes only a one-dimensional array, so a script with a single attribute must still pass an array
// and not a plain string.
std::vector<std::string> AttributeTexts(CallContext& c, std::size_t i) {
  const Value& v = c.Arg(i);
  if (!v.IsArray() || v.RawArray()->upper.size() != 1) throw ScriptFault("cannot convert variant to array of strings");
  std::vector<std::string> texts;
  for (const Value& item : v.RawArray()->items) texts.push_back(item.ToString(c.engine.Formats()));
  return texts;
}

void RegisterWriterMembers(script::ClassInfo& w) {
  // The wrapper fetches the writer before the handler runs, so a destroyed writer is reported
  // before any argument is read.
  auto method = [&w](std::string_view name, int args, auto fn) {
    w.Method(name, args, [fn](CallContext& c) {
      fn(c, WriterOf(c));
      return Value();
    });
  };
  for (std::string_view name : {"CreateElement", "OpenElement"})
    method(name, 1, [](CallContext& c, TNorvXMLWriter& x) { x.StartElement(Text(c, 0)); });
  for (std::string_view name : {"CreateElementWithAttributes", "OpenElementWithAttributes"})
    method(name, 2, [](CallContext& c, TNorvXMLWriter& x) { x.StartElementAttrs(Text(c, 0), AttributeTexts(c, 1)); });
  method("CloseElement", 0, [](CallContext&, TNorvXMLWriter& x) { x.EndElement(); });
  method("Close", 0, [](CallContext&, TNorvXMLWriter& x) {
    x.EndAllElements();
    x.Close();
  });
  method("WriteFullElement", 2, [](CallContext& c, TNorvXMLWriter& x) { x.WriteElement(Text(c, 0), Text(c, 1)); });
  method("WriteFullElementWithAttributes", 3, [](CallContext& c, TNorvXMLWriter& x) {
    x.WriteElementAttrs(Text(c, 0), AttributeTexts(c, 1), Text(c, 2));
  });
  method("WriteComment", 1, [](CallContext& c, TNorvXMLWriter& x) { x.WriteComment(Text(c, 0)); });
  // Registered without the wrapper, because WriterOf would raise on a second Destroy; here a
  // repeated call finds no writer and does nothing.
  w.Method("Destroy", 0, [](CallContext& c) {
    TScriptXMLWriter& s = c.Self<TScriptXMLWriter>();
    // What a file writer wrote is kept: the file is complete once freed.
    if (s.writer && s.writer->FileMode()) s.writer->Close();
    s.writer.reset();
    return Value();
  });
  // Scripts see a Boolean while the writer keeps a number: True stores kTabIndent, False stores 0,
  // and anything but 0 reads back as True.
  w.Property(
      "Indent", [](CallContext& c) { return Value(WriterOf(c).Indent != 0); },
      [](CallContext& c, const Value& v) { WriterOf(c).Indent = v.ToBool() ? kTabIndent : 0; });
}

}  // namespace

// The trailing separator makes ResolveFile's prefix test stop at a folder boundary: with "/out/"
// open, "/output/a.xml" does not match.
void TNorvXMLScriptLibrary::AllowFolder(const std::string& folder) {
  const std::string f = IncludeTrailingSeparator(FromWindowsPath(Trim(folder)));
  if (!f.empty()) folders_.push_back(f);
}

void TNorvXMLScriptLibrary::AllowExportFolders(const std::string& exportFile, const std::string& tempFolder) {
  const std::string file = ExcludeTrailingSeparators(FromWindowsPath(exportFile));
  const std::size_t slash = file.rfind('/');
  // A file name without a folder opens the current directory.
  AllowFolder(slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1));
  if (!tempFolder.empty()) AllowFolder(tempFolder);
  else if (TRVPrefs* prefs = RVPrefs()) AllowFolder(prefs->Dirs.GetTempDir());
}

std::string TNorvXMLScriptLibrary::ResolveFile(const std::string& name) const {
  const std::string path = FromWindowsPath(Trim(name));
  try {
    if (folders_.empty()) throw EPathRefused("no folder is open to scripts");
    // A relative name needs no prefix test, as ResolveInside gets the folder along with the name.
    if (path.empty() || path[0] != '/') return ResolveInside(folders_.front(), path);
    // The name must be longer than the folder, so the folder itself is no valid file. Only the
    // rest is passed on: with "/exp/" open, "/exp/a/b.xml" becomes "a/b.xml" below "/exp/".
    for (const std::string& folder : folders_)
      if (path.size() > folder.size() && path.starts_with(folder))
        return ResolveInside(folder, path.substr(folder.size()));
    throw EPathRefused("outside the export folders");
  } catch (const EPathRefused& e) {
    // Refusals become script faults that quote the name as the script wrote it, not the converted
    // path.
    throw ScriptFault("The file \"" + name + "\" cannot be written: " + e.what());
  }
}

void TNorvXMLScriptLibrary::Register(script::Engine& e) {
  e.DefineFunction("makeAttr", 2, [](CallContext& c) { return Value(XMLFormatAttribute(Text(c, 0), Text(c, 1))); });
  script::ClassInfo& w = e.Class(kWriterClass);
  w.Constructor("Create", 0, [&w](CallContext&) {
    auto s = std::make_shared<TScriptXMLWriter>();
    s->writer = std::make_unique<TNorvXMLWriter>();
    s->writer->Indent = kTabIndent;
    return Value::Owned(std::move(s), &w);
  });
  w.Constructor("CreateWithFilename", 1, [this, &w](CallContext& c) {
    auto s = std::make_shared<TScriptXMLWriter>();
    // The name is resolved before the writer is built, so a refused name opens no file.
    s->writer = std::make_unique<TNorvXMLWriter>(ResolveFile(Text(c, 0)));
    s->writer->Indent = kTabIndent;
    return Value::Owned(std::move(s), &w);
  });
  // Registered here and not in RegisterWriterMembers because it needs this library's folders. The
  // handler keeps a plain pointer to the library, which must live as long as scripts can call it.
  w.Method("SaveToFile", 1, [this](CallContext& c) {
    WriterOf(c).SaveToFile(ResolveFile(Text(c, 0)));
    return Value();
  });
  RegisterWriterMembers(w);
}

}  // namespace rv
