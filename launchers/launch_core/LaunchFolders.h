// Where a launcher finds the install: the registered root, its programs
// folder, and the staging folder that refreshes it.
#pragma once

#include <string>

namespace rv {

struct TLaunchFolders {
  std::string Root;      // ends in "/"
  std::string Programs;  // Root + "Programs/"
  std::string Staging;   // ends in "/"
  bool ShowAppIfLaunchedTwice = false;
  bool AllowMultipleInstances = false;
};

// The folders for the launcher program at launcherFile.  The staging
// folder is the install's System/bin/ (TRVDirs::GetBinDir) when the folder
// registry holds the key "Directories", else the launcher's own folder.
// root, when given, is the install's root; else the registered one.
// Raises std::runtime_error when no root is registered or its preferences
// cannot be read.
TLaunchFolders FindLaunchFolders(const std::string& launcherFile, const std::string& root = {});

// The running program's file (/proc/self/exe).
std::string RunningLauncherFile();

}  // namespace rv
