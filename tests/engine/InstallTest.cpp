// An install into a prefix gives a program that the desktop offers for project files: the desktop entry, the
// file types and the icon are checked by the desktop's own tools against a project this engine saved.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "tests/engine/resources/StorageTestSupport.h"

namespace {

bool HaveTool(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Install, DesktopRecognisesSavedProjectsAndTemplates)
{
    for (const char* tool : {"desktop-file-validate", "update-mime-database", "gio"})
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh --tests)";
    InitializeUnits();
    storage_test::TempDir dir;
    TdtpDocument document;
    document.SaveToFile(dir / "logo.mkw");
    document.SaveToFile(dir / "start.mkt");
    // A project whose name lost its extension is still told by its content.
    std::filesystem::copy_file(dir / "logo.mkw", dir / "logo");
    const std::string command =
        "bash '" SC_PEERS "/install_check.sh' '" SC_BINARY_DIR "' '" + (dir / "prefix") + "' '" +
        (dir / "logo.mkw") + "=application/x-sigilcraft-project' '" + (dir / "start.mkt") +
        "=application/x-sigilcraft-template' '" + (dir / "logo") + "=application/x-sigilcraft-project'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
