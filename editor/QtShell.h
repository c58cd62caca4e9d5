#pragma once
// The shell service on the desktop: addresses go to QDesktopServices, programs start detached by their
// absolute paths with an argument list. No command line is ever built or parsed.

#include "editor/frame/EditorServices.h"

class TQtShell : public TShellService {
public:
    bool OpenUrl(const std::string& url) override;
    bool CanOpen(const std::string& url) override;
    std::string FindProgram(const std::string& name) override;
    bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) override;
};
