#pragma once
// The desktop's folder picker, shared by every window that asks for a folder.

#include <string>

class QWidget;

// Opens the picker over owner with the title, starting at initialFolder; the chosen folder, or '' when the
// user cancels.
std::string browseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder);
