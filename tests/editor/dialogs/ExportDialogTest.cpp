// The export wizard's window on the offscreen platform: its controls under their names, the buttons driving
// the stages, the name box refusing characters a file name cannot hold, and Escape refused while converting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include "../EditorTestApp.h"
#include "../ExportFakes.h"
#include "editor/dialogs/unitExport.h"

namespace {

// TestApplication runs before ExportFixture::SetUp. Context, Export, Services and Out come from
// ExportFixture.
class ExportDialog : public ExportFixture {
protected:
    void SetUp() override
    {
        TestApplication();
        ExportFixture::SetUp();
    }
};

}  // namespace

TEST_F(ExportDialog, ButtonsWalkTheStagesAndEscapeIsRefusedWhileConverting)
{
    // Quick mode opens on the group stage with Back disabled. The six stage panels are only looked
    // up here, not checked for visibility.
    TfrmExport wizard(Context, Export, kExportModeQuick);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Export"));
    for (const char* name : {"pnlStage1", "pnlStage2", "pnlStage3", "pnlStage4", "pnlStage5", "pnlStage6"})
        Find<QWidget>(wizard, name);
    auto* next = Find<QPushButton>(wizard, "btnNext");
    auto* back = Find<QPushButton>(wizard, "btnBack");
    auto* groups = Find<QTreeWidget>(wizard, "cmblstGroup");
    EXPECT_FALSE(back->isEnabled());
    // The group in row 1 is the one chosen before Next.
    ASSERT_EQ(groups->topLevelItemCount(), 3);
    EXPECT_EQ(groups->topLevelItem(1)->text(3), QStringLiteral("Recommended 300 dpi"));

    groups->setCurrentItem(groups->topLevelItem(1));
    next->click();
    auto* types = Find<QTreeWidget>(wizard, "cmblstFiletypes");
    EXPECT_EQ(types->topLevelItemCount(), 6);
    EXPECT_TRUE(back->isEnabled());
    types->setCurrentItem(types->topLevelItem(3));  // emf: straight to the sizes
    next->click();
    // Choosing emf skips stage 3, so one Next takes the model from stage 2 to stage 4.
    EXPECT_EQ(wizard.Model().ExportStage, 4);
    EXPECT_TRUE(Find<QWidget>(wizard, "pnlStage4")->isVisible());
    auto* dpi = Find<QSpinBox>(wizard, "spinDpi");
    EXPECT_FALSE(dpi->isEnabled());  // emf starts at the original size
    Find<QRadioButton>(wizard, "rbCustomeSize")->click();
    auto* width = Find<QSpinBox>(wizard, "spinCustomeWidth");
    auto* height = Find<QSpinBox>(wizard, "spinCustomeHeight");
    // Custom size starts at 1500 wide. Setting the width to 600 brings the height to 600, so the
    // ratio kept for this picture is 1:1.
    EXPECT_EQ(width->value(), 1500);
    width->setValue(600);
    EXPECT_EQ(height->value(), 600);
    next->click();

    // Stage 5: the name box takes no "?" or "/".
    auto* name = Find<QLineEdit>(wizard, "txtFileName");
    EXPECT_EQ(name->text(), QStringLiteral("Logo"));
    EXPECT_TRUE(Find<QCheckBox>(wizard, "chkOriginalFileName")->isChecked());
    // Typing "a?/b" at the end of "Logo" gives "Logoab", with "?" and "/" dropped. Editing the
    // name unticks chkOriginalFileName, and ticking it again restores "Logo".
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("a?/b"));
    EXPECT_EQ(name->text(), QStringLiteral("Logoab"));
    EXPECT_FALSE(Find<QCheckBox>(wizard, "chkOriginalFileName")->isChecked());
    Find<QCheckBox>(wizard, "chkOriginalFileName")->click();
    EXPECT_EQ(name->text(), QStringLiteral("Logo"));
    // The location is set on the model, and Refresh then copies it into txtFileLocation.
    wizard.Model().EditFileLocation(Out.string());
    wizard.Refresh();
    EXPECT_EQ(Find<QLineEdit>(wizard, "txtFileLocation")->text(), QString::fromStdString(Out.string()));

    // Converting: Escape does not close the wizard, Finish does.
    Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    // One information prompt is queued for the finished export. The Next from stage 5 converts and
    // writes Logo.emf into Out.
    next->click();
    EXPECT_EQ(wizard.Model().ExportStage, 6);
    EXPECT_TRUE(std::filesystem::exists(Out / "Logo.emf"));
    EXPECT_EQ(Find<QProgressBar>(wizard, "pbConvertion")->value(), 100);
    // After converting, Cancel is disabled and Escape leaves the wizard open. Only Finish closes
    // it, with an Accepted result.
    EXPECT_FALSE(Find<QPushButton>(wizard, "btnCancel")->isEnabled());
    QTest::keyClick(&wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(next->text(), QStringLiteral("&Finish"));
    next->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(ExportDialog, APdfModeOpensTheWrittenFile)
{
    // This drives the model with no window. FormCreate then FormShow set the PDF caption, the
    // first Next moves on, and the second writes and opens the file.
    TExportModel model(Context, Export, kExportModePdf);
    model.FormCreate();
    model.FormShow();
    EXPECT_EQ(model.Caption, "PDF");
    model.Next();
    model.EditFileLocation(Out.string());
    // The real SaveExportPdf is plugged in so that a file is actually written.
    Export.WritePdf = [](const std::string& file, TPictureBands& picture, double w, double h) {
        SaveExportPdf(file, picture, w, h);
    };
    Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    model.Next();
    ASSERT_EQ(Export.Opened.size(), 1u);
    EXPECT_EQ(Export.Opened[0], (Out / "Logo.pdf").string());
    EXPECT_TRUE(std::filesystem::exists(Out / "Logo.pdf"));
    // 127 mm at the Web group's 72 dpi: five inches whatever the render resolution.
    EXPECT_DOUBLE_EQ(Export.PdfInches.first, 5.0);
}
