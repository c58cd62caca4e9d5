#pragma once
// The rotation dial: 0..360, wrapping, telling its number edit of every change of its value, a silent one
// included. The edit shows the dial number (position + 180 below 180, else position - 180), and a number
// typed into it sets the dial by the same rule turned round.

#include <QDial>
#include <functional>

class TSliderEdit;

class TDialEdit : public QDial {
    Q_OBJECT
public:
    explicit TDialEdit(QWidget* parent = nullptr);
    // Makes the edit follow the dial and read typed numbers by the dial-number rule.
    void Attach(TSliderEdit& edit);

protected:
    void sliderChange(SliderChange change) override;

private:
    TSliderEdit* FEdit = nullptr;
};
