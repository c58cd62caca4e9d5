#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// Widgets need an application object; it is made once and freed at the end so that the font caches it set up
// are released too.
class TApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FApplication = std::make_unique<QApplication>(FArgc, FArgv); }
    void TearDown() override { FApplication.reset(); }

private:
    int FArgc = 1;
    char FName[13] = "test_kestrel";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QApplication> FApplication;
};

[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

}  // namespace
