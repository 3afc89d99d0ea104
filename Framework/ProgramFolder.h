// Where the running program lives, and the folder its resources are read from. A shortcut or a
// terminal may start the installer in any working folder; what it ships with sits beside it.
#pragma once

#include <string>

// The folder of the running program (UTF-8) with a trailing separator; empty when unknown.
std::string ProgramFolder();

// The program's folder when it holds "Resources"; otherwise the empty prefix, i.e. the working
// folder (a program run from a build tree, with its resources in the folder it works in).
std::string ResourceRoot();

// ResourceRoot() + relative, e.g. ResourcePath("Resources/QML/").
std::string ResourcePath(const std::string& relative);

// What ResourceRoot() stands for, for messages: the program's folder, or the working folder
// spelled out.
std::string ResourceFolderForMessages();
