// The text pop-up shown without a modal loop: what it shows, what it hands back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "../EditorTestApp.h"
#include "editor/dialogs/UnitEditText.h"

namespace {

struct TApplication {
    TApplication() { TestApplication(); }
};

TEST(TextEditPopup, ASingleLinePopupShowsItsTextInABoldBoxAndHandsBackWhatWasTyped)
{
    TApplication application;
    TpopupEditText popup(false);
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Text Edit"));
    ASSERT_NE(popup.txtTextEdit(), nullptr);
    EXPECT_EQ(popup.txtTextMemo(), nullptr);
    EXPECT_EQ(popup.size(), QSize(395, 47));
    EXPECT_TRUE(popup.txtTextEdit()->font().bold());
    EXPECT_EQ(popup.txtTextEdit()->font().pixelSize(), 32);
    popup.Text = QStringLiteral("Ωλ😀");
    popup.show();
    EXPECT_EQ(popup.txtTextEdit()->text(), QStringLiteral("Ωλ😀"));
    popup.txtTextEdit()->setText(QStringLiteral("日本語 Ωλ😀"));
    popup.close();
    EXPECT_EQ(popup.EditedText(), QStringLiteral("日本語 Ωλ😀"));
}

TEST(TextEditPopup, AMemoPopupKeepsItsLines)
{
    TApplication application;
    TpopupEditText popup(true);
    ASSERT_NE(popup.txtTextMemo(), nullptr);
    popup.Text = QStringLiteral("one\ntwo");
    popup.show();
    EXPECT_EQ(popup.txtTextMemo()->toPlainText(), QStringLiteral("one\ntwo"));
    popup.txtTextMemo()->appendPlainText(QStringLiteral("three"));
    popup.close();
    EXPECT_EQ(popup.EditedText(), QStringLiteral("one\ntwo\nthree"));
}

TEST(TextEditPopup, ShowingItTakesWhatTheBoxHeldHoweverItWasClosed)
{
    TApplication application;
    // The pop-up is closed from inside its own loop, as a user's Esc would: its text still counts, and the
    // memo's line breaks come back as CR LF.
    QString title;
    QTimer::singleShot(0, [&title] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = dynamic_cast<TpopupEditText*>(widget); popup && popup->isVisible()) {
                title = popup->windowTitle();
                popup->txtTextMemo()->setPlainText(QStringLiteral("a\nb"));
                popup->reject();
            }
    });
    QString text = QStringLiteral("x\r\ny");
    EXPECT_TRUE(ShowTextEditPopup(nullptr, QStringLiteral("Text Edit "), text, true));
    EXPECT_EQ(text, QStringLiteral("a\r\nb"));
    // The window system puts " - Sigilcraft" after the title: the caption's trailing blank must not double
    // it.
    EXPECT_EQ(title, QStringLiteral("Text Edit"));
}

}  // namespace
