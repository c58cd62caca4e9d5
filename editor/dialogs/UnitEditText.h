#pragma once
// The small pop-up in which the text of a text shape is typed first, before the shape is edited on the page.
// It has no buttons: however it is closed, what it holds is taken.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

class TpopupEditText : public QDialog {
public:
    // One line, or several (Enter starts a new line) for a multi-line shape.
    explicit TpopupEditText(bool multiLine, QWidget* parent = nullptr);

    // The text the box starts with when the pop-up shows.
    QString Text;
    // What the box holds now.
    QString EditedText() const;

    QLineEdit* txtTextEdit() const { return FLine; }
    QPlainTextEdit* txtTextMemo() const { return FMemo; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* FLine = nullptr;
    QPlainTextEdit* FMemo = nullptr;
};

// Shows the pop-up modally over parent with caption and text; text becomes what it held when it closed.
// Always true: closing it is how the user says the text is done.
bool ShowTextEditPopup(QWidget* parent, const QString& caption, QString& text, bool multiLine);
