/*
 * Keeps one QApplication for the whole test run: the global environment creates it before the
 * first test and resets it after the last, and a call to TestApplication from any earlier code
 * creates it on first use.
 */
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cerrno>
#include <memory>

#ifdef SC_APPLICATION_LOOK
#include "platform/ApplicationLook.h"
#endif

namespace {

std::unique_ptr<QApplication> Application;

// Qt keeps a reference to the argument count for the application's whole life.
int ArgumentCount = 1;
// argv for Qt, which must stay valid as long as the application does: the program's own name, then
// the terminating null.
char* Arguments[] = {program_invocation_name, nullptr};

class TApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { TestApplication(); }
    void TearDown() override { Application.reset(); }
};

[[maybe_unused]] const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

}  // namespace

QApplication& TestApplication()
{
    if (!Application) {
        Application = std::make_unique<QApplication>(ArgumentCount, Arguments);
#ifdef SC_APPLICATION_LOOK
        SetUpApplicationLook();
#endif
    }
    return *Application;
}
