/*
 * TPanelSlider reports every value change to OnShow, because sliderChange runs even when the
 * slider's signals are blocked. TSliderEdit relies on this: the panel points OnShow at
 * ShowPosition, so the edit's text follows the slider. On a key press, the edit filters printable
 * keys, using either the panel's own rule or the plain numeric filters. On Enter, Commit turns the
 * text into a number, sets the slider without signals, shows where the slider landed and emits
 * Entered. FToSlider and FFromSlider convert between the number shown and the slider position;
 * when they are unset, the two are the same.
 */
#include "editor/panels/SliderEdit.h"

#include <QFontMetrics>
#include <algorithm>

#include <QKeyEvent>
#include <QSignalBlocker>

#include "editor/commands/ObjectCommands.h"
#include "editor/frame/unitLib.h"

TPanelSlider::TPanelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TPanelSlider::sliderChange(SliderChange change)
{
    // The base handling runs first. OnShow hears only value changes, not range or orientation
    // changes.
    QSlider::sliderChange(change);
    if (change == SliderValueChange && OnShow) OnShow(value());
}

TSliderEdit::TSliderEdit(QAbstractSlider& slider, int min, int max, bool singleDecimalPoint, QWidget* parent)
    : QLineEdit(parent), FSlider(slider), FMin(min), FMax(max), FSingleDecimalPoint(singleDecimalPoint)
{
    // Narrow, but never so narrow that a row short of room cuts the widest value.
    const QFontMetrics metrics = fontMetrics();
    // The wider of the two range ends sets the width. For a range of -100 to 100, "-100" is the
    // wider text.
    const int widest = std::max(metrics.horizontalAdvance(QString::number(min)),
                                metrics.horizontalAdvance(QString::number(max)));
    constexpr int kFrameAndMargins = 14;
    setMinimumWidth(widest + kFrameAndMargins);
    // The ceiling is at least 48. For a range of 0 to 9, the minimum is one digit plus 14, but the
    // edit may still grow to 48.
    setMaximumWidth(std::max(48, widest + kFrameAndMargins));
    ShowPosition(slider.value());
}

void TSliderEdit::SetNumberRule(std::function<int(int)> toSlider, std::function<int(int)> fromSlider)
{
    FToSlider = std::move(toSlider);
    FFromSlider = std::move(fromSlider);
    // The current position is shown again under the new conversion, so the text is not left in the
    // old one.
    ShowPosition(FSlider.value());
}

void TSliderEdit::SetEditRules(std::function<bool(const std::string&, char32_t)> keyPasses,
                               std::function<std::optional<int>(const std::string&)> enterNumber)
{
    FKeyPasses = std::move(keyPasses);
    FEnterNumber = std::move(enterNumber);
}

void TSliderEdit::ShowPosition(int position)
{
    setText(QString::number(FFromSlider ? FFromSlider(position) : position));
}

void TSliderEdit::CommitTyped()
{
    // Commit runs only when the text differs from what the slider would show. With the slider at
    // 30 and the text "30", nothing is entered and Entered is not emitted.
    if (text() != QString::number(FFromSlider ? FFromSlider(FSlider.value()) : FSlider.value())) Commit();
}

void TSliderEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter is consumed here; the base line edit never sees it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Commit();
        return;
    }
    const QString typed = event->text();
    // Only printable keys are filtered. Backspace, arrows and shortcuts always reach the line
    // edit.
    if (!typed.isEmpty() && typed.front().isPrint()) {
        const char32_t key = typed.front().unicode();
        if (FKeyPasses) {
            // A panel rule replaces both plain filters, the single-"." check included.
            if (!FKeyPasses(text().toStdString(), key)) return;
            QLineEdit::keyPressEvent(event);
            return;
        }
        // A zero from a filter drops the key.
        if (NumericKeyFilter(key) == 0) return;
        if (FSingleDecimalPoint && key == U'.' && SingleDecimalPointFilter(text().toStdString(), key) == 0)
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSliderEdit::Commit()
{
    const std::string typed = text().toStdString();
    // With no number, the slider stays where it is and the typed text stays as it is.
    const std::optional<int> number = FEnterNumber ? FEnterNumber(typed) : EditEnterValue(typed, FMin, FMax);
    if (!number) return;
    {
        // valueChanged listeners stay silent, so the panel applies the change once, through
        // Entered. sliderChange still reaches OnShow.
        const QSignalBlocker silent(&FSlider);
        FSlider.setValue(FToSlider ? FToSlider(*number) : *number);
    }
    // The slider kept the number within its own range; the edit shows where it stands.
    ShowPosition(FSlider.value());
    // Entered carries the slider's clamped position, not the typed number. For a slider of 0 to 50
    // and an edit range of 0 to 100, typing 80 makes the slider, the text and Entered all 50.
    emit Entered(FSlider.value());
}
