#pragma once
// The small pop-up in which the text of a text shape is typed. Closing it ends the edit: Esc cancels it;
// Enter (one line), Tab, F2, Ctrl+Enter, a click anywhere else or closing the window confirm it.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// What one paste into the pop-up may bring: as many characters as the one-line box holds at most. A longer
// text would keep the window busy laying it out for minutes; it is refused whole, with this message.
inline constexpr int kMaxPastedTextChars = 32767;
inline constexpr char kTextPasteTooLargeText[] =
    "The clipboard holds more text than a text can take (32767 characters); nothing was pasted.";

class TpopupEditText : public QDialog {
public:
    // One line, or several (Enter starts a new line) for a multi-line shape.
    explicit TpopupEditText(bool multiLine, QWidget* parent = nullptr);

    // The text the box starts with when the pop-up shows.
    QString Text;
    // What the box holds now.
    QString EditedText() const;
    // Esc closed the pop-up.
    bool Cancelled() const { return FCancelled; }

    // Cut (24), Copy (3) or Paste (22), the control characters of their keys, on the text in the box.
    void EditCommand(char32_t key);

    QLineEdit* txtTextEdit() const { return FLine; }
    QPlainTextEdit* txtTextMemo() const { return FMemo; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FLine = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    bool FCancelled = false;
};

// The pop-up that is open now, or null.
TpopupEditText* ShownTextEditPopup();

// Shows the pop-up over parent with caption and text until it closes; text becomes what it held when it
// closed. False when Esc cancelled it.
bool ShowTextEditPopup(QWidget* parent, const QString& caption, QString& text, bool multiLine);
