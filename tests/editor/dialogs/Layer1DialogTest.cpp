// The Edit Layer dialog: it starts with the layer's name, refuses an empty name with its message and stays,
// takes Enter only for a name, and hands back what was typed, in any script.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/dialogs/unitLayer1.h"

namespace {

class Layer1DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Dialog = std::make_unique<TfrmLayer1>(Services, "Rectangle1");
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        Edit = Find<QLineEdit>(*Dialog, layer1::txtlayer1);
        Button = Find<QPushButton>(*Dialog, layer1::btnEdit1);
        ASSERT_NE(Edit, nullptr);
        ASSERT_NE(Button, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    void Clear()
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
    }

    TFakeServices Services;
    std::unique_ptr<TfrmLayer1> Dialog;
    QLineEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
};

}  // namespace

TEST_F(Layer1DialogTest, ItShowsTheLayersName)
{
    EXPECT_EQ(Dialog->windowTitle(), "Edit Layer");
    EXPECT_EQ(Edit->text(), "Rectangle1");
    EXPECT_EQ(Button->text(), "Edit");
}

TEST_F(Layer1DialogTest, AnEmptyNameIsRefusedWithItsMessageAndTheDialogStays)
{
    Clear();
    Services.ExpectedPrompts.push_back({"Please Enter a Layer Name", mtInformation, mrOk});
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), 0);
    EXPECT_TRUE(Edit->hasFocus());
    // Enter in the empty edit does nothing at all: no message, no closing.
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Services.Prompts.size(), 1u);
}

TEST_F(Layer1DialogTest, EnterOrEditHandsBackTheTypedName)
{
    Clear();
    // Typed as a keyboard of that script sends it: keys that carry the text.
    QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key_unknown, QString::fromUtf8("\xCE\xA9\xCE\xBB"),
                        Qt::NoModifier);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->LayerName(), "\xCE\xA9\xCE\xBB");
}

TEST_F(Layer1DialogTest, EscapeClosesWithoutAName)
{
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
}
