#include "EditorTestApp.h"

#include <memory>

namespace {

std::unique_ptr<QApplication> Application;

// Qt's objects must go while the program still runs: after main returns, Qt's own thread storage is gone.
class TApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override { Application.reset(); }
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

}  // namespace

QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = {name, nullptr};
    if (!Application) Application = std::make_unique<QApplication>(argc, argv);
    return *Application;
}
