// Editing a text shape through the document view on the offscreen platform: input methods, the clipboard,
// shortcuts and Tab while a shape is edited.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"

namespace {

// The engine's units, set up once for the whole test program.
struct TEngineUnits {
    TEngineUnits()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
    }
};

class TextInputWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        // A program's own pop-up is the whole edit: it ends the edit when it closes. Without one the view asks
        // with the plain dialog, and editing goes on in place once that dialog is answered (here at once).
        if (UsesPopup()) {
            TDocumentView::SetTextPopup([this](QWidget*, const QString& caption, QString& text, bool multiLine) {
                popupCaption = caption;
                popupText = text;
                popupMultiLine = multiLine;
                return true;
            });
        } else {
            TDocumentView::SetTextPopup(nullptr);
        }
        window.setCentralWidget(frame = new TDocumentFrame(document));
        other = new QLineEdit(&window);
        window.resize(640, 480);
        window.show();
        QApplication::processEvents();
        auto shape = std::make_unique<TdtpMemoShape>();
        memo = shape.get();
        document.CurrentPage()->AddShape(std::move(shape));
        memo->SetDocBounds(20, 20, 80, 20);
        memo->SetFontHeight(10);
        memo->SetText(u"ab");
        View().setFocus();
        if (!UsesPopup())
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
            });
        document.BeginShapeEdit(memo);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (document.EditedShape()) document.EndShapeEdit(true);
        TDocumentView::SetTextPopup(nullptr);
    }

    virtual bool UsesPopup() const { return false; }
    TDocumentView& View() { return *frame->View(); }

    // What an input method learns when it asks the view, as the platform asks.
    QVariant Query(Qt::InputMethodQuery query)
    {
        QInputMethodQueryEvent event(query);
        QApplication::sendEvent(&View(), &event);
        return event.value(query);
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&View(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&View(), &release);
    }

    TEngineUnits engineUnits;
    TdtpDocument document;
    QMainWindow window;
    TDocumentFrame* frame = nullptr;
    QLineEdit* other = nullptr;
    TdtpMemoShape* memo = nullptr;
    QString popupCaption, popupText;
    bool popupMultiLine = false;
};

class TextPopupWidgetTest : public TextInputWidgetTest {
protected:
    bool UsesPopup() const override { return true; }
};

TEST_F(TextPopupWidgetTest, ThePopupSeesTheTextKnowsAMemoHasLinesAndEndsTheEdit)
{
    EXPECT_EQ(popupCaption, QStringLiteral("Text Edit "));
    EXPECT_EQ(popupText, QStringLiteral("ab"));
    EXPECT_TRUE(popupMultiLine);
    EXPECT_EQ(document.EditedShape(), nullptr);
}

TEST_F(TextInputWidgetTest, WithoutAPopupOfItsOwnTheEditGoesOnInPlace)
{
    EXPECT_EQ(document.EditedShape(), memo);
}

TEST_F(TextInputWidgetTest, AnInputMethodCommitIsOneEditAndItsCompositionStaysOutOfTheText)
{
    EXPECT_TRUE(View().testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(Query(Qt::ImEnabled).toBool());
    QInputMethodEvent compose(QStringLiteral("にほんご"), {});
    QApplication::sendEvent(&View(), &compose);
    EXPECT_EQ(memo->Text(), u"ab");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(&View(), &commit);
    EXPECT_EQ(memo->Text(), u"ab日本語");
    EXPECT_EQ(memo->CaretPos(), 5);

    // The cursor rectangle is the caret, in the view's own coordinates.
    const QRect caret = Query(Qt::ImCursorRectangle).toRect();
    const TRect expected = memo->EditCaretRect();
    const QPoint viewport = View().viewport()->geometry().topLeft();
    EXPECT_EQ(caret.left(), expected.Left + viewport.x());
    EXPECT_EQ(caret.top(), expected.Top + viewport.y());
    EXPECT_EQ(caret.height(), expected.Height());
    EXPECT_GT(caret.height(), 10);

    // One Backspace takes back one character of the commit.
    Press(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(memo->Text(), u"ab日本");
    document.EndShapeEdit(true);
    EXPECT_FALSE(View().testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(TextInputWidgetTest, UnicodeTravelsThroughTheSystemClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("Ωλ😀"));
    Press(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(memo->Text(), u"abΩλ😀");
    memo->EditDblClick(0, {});
    QApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abΩλ😀"));
    Press(Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    EXPECT_EQ(memo->Text(), u"");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abΩλ😀"));
}

TEST_F(TextInputWidgetTest, EditKeysAreNotShortcutsWhileEditingAndTabStaysInTheView)
{
    int copied = 0;
    auto* copy = new QAction(&window);
    copy->setShortcut(QKeySequence::Copy);
    QObject::connect(copy, &QAction::triggered, [&] { ++copied; });
    window.addAction(copy);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_C, Qt::ControlModifier}, std::pair{Qt::Key_Left, Qt::NoModifier},
          std::pair{Qt::Key_Delete, Qt::NoModifier}}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        override.ignore();
        QApplication::sendEvent(&View(), &override);
        EXPECT_TRUE(override.isAccepted()) << key;
    }
    // A window shortcut that edits nothing is left to the window.
    QKeyEvent save(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    save.ignore();
    QApplication::sendEvent(&View(), &save);
    EXPECT_FALSE(save.isAccepted());

    // Tab ends the edit, keeping the text, and the focus stays in the view.
    Press(Qt::Key_A, Qt::NoModifier, QStringLiteral("c"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(&View(), &tab);
    EXPECT_EQ(document.EditedShape(), nullptr);
    EXPECT_EQ(memo->Text(), u"abc");
    EXPECT_TRUE(View().hasFocus() || QApplication::focusWidget() != other);
    EXPECT_EQ(copied, 0);
}

}  // namespace
