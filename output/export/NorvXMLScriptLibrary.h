// TNorvXMLScriptLibrary: the system's XML writer for sheet scripts.
//
//   makeAttr (name, value)                  name="value", the value escaped
//   TNorvXMLWriter.Create                   a writer keeping its lines in memory
//   TNorvXMLWriter.CreateWithFilename (f)   a writer writing the file f
//   Destroy, SaveToFile (f), CreateElement / OpenElement (name),
//   CreateElementWithAttributes / OpenElementWithAttributes (name, attrs),
//   CloseElement, Close, WriteFullElement (name, text),
//   WriteFullElementWithAttributes (name, attrs, text), WriteComment (text),
//   property Indent
//
// Writers indent with one tab per open element.  Attribute arguments are
// one-dimensional arrays of ready-made attribute texts (makeAttr).
//
// Files: a script may write only inside the folders the host opens to it
// (the export file's folder and the temporary folder).  A relative name is
// taken below the first of them; an absolute one must lie inside one;
// either goes through the path guard.  A file writer writes into a
// temporary file that Close or Destroy renames over the target; a writer
// the script drops without either (a failed run) leaves the target as it
// was.
#pragma once

#include <string>
#include <vector>

#include "platform/script/Engine.h"

namespace rv {

class TNorvXMLScriptLibrary : public script::Library {
public:
  static constexpr std::string_view kWriterClass = "TNorvXMLWriter";

  void Register(script::Engine& engine) override;

  // Opens folder (and what lies below it) to the scripts' files.
  void AllowFolder(const std::string& folder);
  // The export file's folder and the temporary folder: the one given, or
  // the install's (TRVDirs::GetTempDir) when "" and there are preferences.
  void AllowExportFolders(const std::string& exportFile, const std::string& tempFolder = {});
  const std::vector<std::string>& AllowedFolders() const { return folders_; }

  // The path a script's file name stands for; raises script::ScriptFault
  // when it is outside every allowed folder.
  std::string ResolveFile(const std::string& name) const;

private:
  std::vector<std::string> folders_;
};

}  // namespace rv
