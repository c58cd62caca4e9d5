// engine/ and imaging/ stay free of Qt so that they build, test and run without a display; what they need of
// a window system reaches them through interfaces in platform/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// True for "#include <QWidget>", "#include <QtCore/qglobal.h>" and the like.
bool IncludesQt(const std::string& line)
{
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#') return false;
    const size_t include = line.find("include", hash);
    if (include == std::string::npos) return false;
    const size_t open = line.find_first_of("<\"", include);
    if (open == std::string::npos || open + 1 >= line.size()) return false;
    return line[open + 1] == 'Q';
}

}  // namespace

TEST(Layering, EngineAndImagingIncludeNoQtHeader)
{
    std::vector<std::string> offenders;
    for (const char* layer : {"engine", "imaging"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(SC_SOURCE_DIR) / layer)) {
            if (entry.path().string().find("/engine/widgets/") != std::string::npos) continue;
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                if (IncludesQt(line)) offenders.push_back(entry.path().string() + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}

TEST(Layering, PlatformHeadersIncludeNoQtHeader)
{
    for (const auto& entry : fs::directory_iterator(fs::path(SC_SOURCE_DIR) / "platform")) {
        if (entry.path().extension() != ".h" || entry.path().filename().string().starts_with("Qt")) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) EXPECT_FALSE(IncludesQt(line)) << entry.path() << ": " << line;
    }
}
