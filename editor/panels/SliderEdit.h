#pragma once
// A slider and the number edit beside it. The slider tells the edit of every change of its value, a silent
// one included, so the edit always shows what the slider shows. The edit takes digits and "." only (and
// one "." at most where asked); Enter reads its text as a whole number: one inside the edit's range moves
// the slider to it (the slider keeps it within its own range), one outside puts the range's maximum there,
// and any other text changes nothing. The slider moved by Enter tells the panel through Entered.

#include <QLineEdit>
#include <QSlider>
#include <functional>
#include <optional>
#include <string>

class TPanelSlider : public QSlider {
    Q_OBJECT
public:
    explicit TPanelSlider(QWidget* parent = nullptr);
    // Called with each new value, however it came.
    std::function<void(int)> OnShow;

protected:
    void sliderChange(SliderChange change) override;
};

class TSliderEdit : public QLineEdit {
    Q_OBJECT
public:
    // slider is the slider or dial the edit stands beside; toSlider turns a typed number into its position
    // and fromSlider a position into the number shown (both plain for a slider).
    TSliderEdit(QAbstractSlider& slider, int min, int max, bool singleDecimalPoint,
                QWidget* parent = nullptr);
    void SetNumberRule(std::function<int(int)> toSlider, std::function<int(int)> fromSlider);
    // A panel's own rules in place of the plain ones: whether a typed key reaches the edit (text is the
    // edit's text before it), and the number Enter makes of the text (none: nothing happens).
    void SetEditRules(std::function<bool(const std::string& text, char32_t key)> keyPasses,
                      std::function<std::optional<int>(const std::string& text)> enterNumber);
    // Shows the number for a slider position.
    void ShowPosition(int position);
    // Text typed but not entered yet is entered now, as Enter would: an Apply beside the edit counts what it
    // shows.
    void CommitTyped();

signals:
    // Enter moved the slider (silently) to this position; the panel applies it.
    void Entered(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Commit();

    QAbstractSlider& FSlider;
    int FMin;
    int FMax;
    bool FSingleDecimalPoint;
    std::function<int(int)> FToSlider;
    std::function<int(int)> FFromSlider;
    std::function<bool(const std::string&, char32_t)> FKeyPasses;
    std::function<std::optional<int>(const std::string&)> FEnterNumber;
};
