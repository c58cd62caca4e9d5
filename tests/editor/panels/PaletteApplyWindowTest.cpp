// The colour palettes' Apply, the window opened from the main window's palettes button as a person opens it:
// offered where the colour lands on something the person sees (a text's letters, a picture's fill), and then
// colouring it as the view shows; disabled, with a tip that says what to select, where it would land nowhere
// in sight.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <string>
#include <string_view>

#include "../KeyDriving.h"
#include "../KeyboardWindowFixture.h"
#include "../PanelStandIns.h"
#include "../WindowFixture.h"
#include "editor/commands/ColorFill.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/dialogs/ScreenHSV.h"
#include "editor/dialogs/unitSolidColors.h"
#include "editor/models/ColorPalettes.h"
#include "editor/panels/InsertPanel.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace {

// The fakes, but with the program's own palettes window over the window that asked for it.
class TPaletteServices : public TFakeServices {
public:
    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override
    {
        TfrmSolidColors dialog(*this, QApplication::activeWindow());
        return dialog.showColorPalettes(page, picked, applyRefusal);
    }
};

struct TCase {
    const char* Kind;
    bool ApplyOffered;
};

class PaletteApplyWindowTest : public TKeyboardWindowFixture<TPaletteServices>,
                               public ::testing::WithParamInterface<TCase> {
public:
    // A shape of the kind on the page, selected and focused; none for "nothing". A picture comes as a person
    // inserts one: the Insert page's Picture, a file chosen, a click on the canvas.
    TdtpShape* Place(std::string_view kind)
    {
        TdtpDocument& document = Window->FDocument();
        if (kind == "picture") {
            const std::filesystem::path file = Home.Root() / "teal.png";
            Picture(file, 40, 20);
            Services.OpenFileAnswer = file.string();
            auto& button = Named<QAbstractButton>(ctl::AdvGlowButtonPicture);
            QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
            QTest::mouseClick(Window->DocumentFrame()->View()->viewport(), Qt::LeftButton, {}, {200, 150});
            QApplication::processEvents();
            return document.SelectedCount() == 1 ? document.GetShape(document.ShapeCount() - 1) : nullptr;
        }
        if (kind != "text") return nullptr;
        auto owned = std::make_unique<TdtpTextShape>();
        TdtpTextShape& text = *owned;
        GiveEffectStack(text);
        text.SetFontName("Liberation Sans");
        text.SetText(u"\u2588\u2588\u2588");
        document.AddShape(std::move(owned));
        text.SetDocBounds(20, 20, 80, 40);
        text.SetSelected(true);
        document.SetFocusedShape(&text);
        document.DoSelectionChanged();
        QApplication::processEvents();
        return &text;
    }

    // The document view as the person sees it, within the shape's box.
    QImage Seen(const TdtpShape& shape)
    {
        QWidget* viewport = Window->DocumentFrame()->View()->viewport();
        TdtpPage& page = *Window->FDocument().CurrentPage();
        const TFloatPoint topLeft = page.ShapeToScreen({shape.DocLeft(), shape.DocTop()});
        const TFloatPoint bottomRight =
            page.ShapeToScreen({shape.DocLeft() + shape.DocWidth(), shape.DocTop() + shape.DocHeight()});
        QApplication::processEvents();
        return viewport
            ->grab(
                QRect(QPoint(int(topLeft.X), int(topLeft.Y)), QPoint(int(bottomRight.X), int(bottomRight.Y))))
            .toImage();
    }

    // The palettes button the selection's tools show: the Color page's Advanced Palettes where the mono
    // colour bar is shown, else the Advanced Palettes of the tools dock.
    QAbstractButton* PalettesButton()
    {
        QTabBar& tabs = *Pager().Tabs();
        for (int page = 0; page < tabs.count(); ++page)
            if (tabs.tabText(page).contains(QStringLiteral("Color")))
                QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
        for (std::string_view name : {ctl::AdvGlowMenuButtonColor, ctl::AdvGlowButton32}) {
            auto& button = Named<QAbstractButton>(name);
            if (button.isVisible()) return &button;
        }
        return nullptr;
    }
};

}  // namespace

TEST_P(PaletteApplyWindowTest, ApplyIsOfferedWhereTheColourShowsAndColoursWhatItOffers)
{
    const TCase& c = GetParam();
    TdtpShape* shape = Place(c.Kind);
    ASSERT_EQ(shape == nullptr, std::string_view(c.Kind) == "nothing") << "no " << c.Kind << " selected";
    QAbstractButton* open = PalettesButton();
    ASSERT_NE(open, nullptr) << "no palettes button in sight for a " << c.Kind;
    const QImage before = shape ? Seen(*shape) : QImage();

    bool applied = false;
    keys::DriveModal([&] { QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center()); },
                     [&](QDialog& palettes) {
                         auto& apply = *Find<QPushButton>(palettes, palettes::btnApply);
                         EXPECT_EQ(apply.isEnabled(), c.ApplyOffered);
                         EXPECT_EQ(apply.toolTip().toStdString(),
                                   c.ApplyOffered ? std::string() : std::string(kSelectToApplyColour));
                         // The HSV page, its Red slider to the end: a red the shape never had.
                         auto& list = *Find<QListWidget>(palettes, palettes::ibarPreferences);
                         QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                           list.visualItemRect(list.item(2)).center());
                         auto& red = *Find<QSlider>(palettes, hsvpage::TrackBarRed);
                         red.setFocus(Qt::TabFocusReason);
                         QTest::keyClick(&red, Qt::Key_End);
                         QTest::mouseClick(&apply, Qt::LeftButton, {}, apply.rect().center());
                         applied = !palettes.isVisible();
                         if (!applied)
                             QTest::mouseClick(Find<QPushButton>(palettes, palettes::btnCancel),
                                               Qt::LeftButton);
                     });
    EXPECT_EQ(applied, c.ApplyOffered);
    if (shape == nullptr) return;
    const QImage after = Seen(*shape);
    EXPECT_EQ(after != before, c.ApplyOffered) << "what the " << c.Kind << " shows";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaletteApplyWindowTest,
                         ::testing::Values(TCase{"text", true}, TCase{"picture", true},
                                           TCase{"nothing", false}),
                         [](const auto& info) { return std::string(info.param.Kind); });
