#include "editor/dialogs/UnitEditText.h"

#include <QLineEdit>
#include <QPlainTextEdit>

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
        FMemo = new QPlainTextEdit(this);
        FMemo->setTabChangesFocus(true);
        box = FMemo;
    } else {
        FLine = new QLineEdit(this);
        // Enter closes the pop-up, taking the text.
        connect(FLine, &QLineEdit::returnPressed, this, &QDialog::accept);
        box = FLine;
    }
    box->setObjectName(QStringLiteral("txtTextEdit"));
    box->setFont(EditFont());
    box->setGeometry(0, 0, kClientWidth - 2, height);
}

QString TpopupEditText::EditedText() const
{
    return FMemo ? FMemo->toPlainText() : FLine->text();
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

bool ShowTextEditPopup(QWidget* parent, const QString& caption, QString& text, bool multiLine)
{
    TpopupEditText popup(multiLine, parent);
    // The window system adds the program's name after the title; a caption's trailing blank would show as a
    // double space before it.
    popup.setWindowTitle(caption.trimmed());
    // The memo's lines may end in CR LF; the box knows only LF.
    popup.Text = multiLine ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : text;
    popup.exec();
    text = popup.EditedText();
    if (multiLine) text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return true;
}
