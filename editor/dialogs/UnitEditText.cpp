#include "editor/dialogs/UnitEditText.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <utility>

#include "editor/QtStrings.h"
#include "editor/frame/FrameNames.h"

namespace {

constexpr int kClientWidth = 395;
constexpr int kLineHeight = 47;
// A memo shows a few lines at once.
constexpr int kMemoHeight = 4 * kLineHeight;

QFont EditFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(32);
    font.setBold(true);
    return font;
}

// The memo refuses a paste longer than any text takes, before laying out a character of it.
class TMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasText() && source->text().size() > kMaxPastedTextChars) {
            QMessageBox::information(this, QString(), QString::fromLatin1(kTextPasteTooLargeText));
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }
};

}  // namespace

TpopupEditText::TpopupEditText(bool multiLine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("popupEditText"));
    setWindowTitle(QStringLiteral("Text Edit"));
    const int height = multiLine ? kMemoHeight : kLineHeight;
    setFixedSize(kClientWidth, height);
    QWidget* box = nullptr;
    if (multiLine) {
        FMemo = new TMemo(this);
        // Tab, F2 and Ctrl+Enter confirm; Enter alone starts a line.
        FMemo->installEventFilter(this);
        box = FMemo;
    } else {
        FLine = new QLineEdit(this);
        // Enter closes the pop-up, taking the text.
        connect(FLine, &QLineEdit::returnPressed, this, &QDialog::accept);
        box = FLine;
    }
    // A right click offers the window's own edit menu, whose Cut, Copy and Paste act on this text.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        auto* menu = owner != nullptr ? owner->findChild<QMenu*>(ToQString(frames::popupTextEdit)) : nullptr;
        if (menu != nullptr) menu->exec(box->mapToGlobal(at));
    });
    box->setObjectName(QStringLiteral("txtTextEdit"));
    box->setFont(EditFont());
    box->setGeometry(0, 0, kClientWidth - 2, height);
}

QString TpopupEditText::EditedText() const
{
    return FMemo ? FMemo->toPlainText() : FLine->text();
}

void TpopupEditText::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) FCancelled = true;
    QDialog::keyPressEvent(event);
}

bool TpopupEditText::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) {
        // A click anywhere else confirms the text and does nothing more. The edit menu acts on the text, and a
        // message the pop-up raised (a refused paste) takes its own clicks: neither is a click elsewhere.
        auto* widget = qobject_cast<QWidget*>(watched);
        const QWidget* modal = QApplication::activeModalWidget();
        if (isVisible() && widget != nullptr && widget->window() != this &&
            qobject_cast<QMenu*>(widget->window()) == nullptr &&
            !(modal != nullptr && modal != this && widget->window() == modal)) {
            accept();
            return true;
        }
    }
    if (watched == FMemo && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_F2 ||
            (enter && (key->modifiers() & Qt::ControlModifier))) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TpopupEditText::showEvent(QShowEvent* event)
{
    if (FMemo) {
        FMemo->setPlainText(Text);
        FMemo->moveCursor(QTextCursor::End);
    } else {
        FLine->setText(Text);
        FLine->selectAll();
    }
    QDialog::showEvent(event);
}

namespace {
TpopupEditText* ShownPopup = nullptr;
}  // namespace

TpopupEditText* ShownTextEditPopup()
{
    return ShownPopup;
}

void TpopupEditText::EditCommand(char32_t key)
{
    constexpr char32_t kCut = 24, kCopy = 3, kPaste = 22;
    if (FMemo != nullptr) {
        if (key == kCut) FMemo->cut();
        if (key == kCopy) FMemo->copy();
        if (key == kPaste) FMemo->paste();
    } else {
        if (key == kCut) FLine->cut();
        if (key == kCopy) FLine->copy();
        if (key == kPaste) FLine->paste();
    }
}

bool ShowTextEditPopup(QWidget* parent, const QString& caption, QString& text, bool multiLine)
{
    TpopupEditText popup(multiLine, parent);
    // The window system adds the program's name after the title; a caption's trailing blank would show as a
    // double space before it.
    popup.setWindowTitle(caption.trimmed());
    // The memo's lines may end in CR LF; the box knows only LF.
    popup.Text = multiLine ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : text;
    // Not modal: a click on the page must reach the pop-up's watch, which a modal pop-up's window blocks.
    // The watch eats that click, so nothing else happens until the pop-up is gone.
    QEventLoop loop;
    QObject::connect(&popup, &QDialog::finished, &loop, &QEventLoop::quit);
    qApp->installEventFilter(&popup);
    TpopupEditText* const outer = std::exchange(ShownPopup, &popup);
    popup.show();
    popup.activateWindow();
    if (popup.isVisible()) loop.exec();
    qApp->removeEventFilter(&popup);
    ShownPopup = outer;
    // The keys go back to the window the pop-up stood over, Ctrl+Z and the other shortcuts with them.
    if (parent != nullptr) parent->window()->activateWindow();
    text = popup.EditedText();
    if (multiLine) text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return !popup.Cancelled();
}
