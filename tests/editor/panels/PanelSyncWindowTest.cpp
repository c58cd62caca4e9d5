// Panel synchronisation on the real main window (offscreen): the names still to come are no widgets yet, and
// selecting a shape of any kind leaves the document as it was.

#include <gtest/gtest.h>

#include <memory>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "../SelectionKeepsDocument.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace {

class PanelSyncWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
    }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(PanelSyncWindowTest, SelectingEachKindLeavesTheDocumentAsItWas)
{
    ExpectSelectingEachKindKeepsDocument(Window->FDocument());
}
