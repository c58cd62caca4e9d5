#pragma once
// A button that shows a colour: the panels' colour choosers. The binder sets its colour through the "color"
// property, silently; a user's click is the button's clicked signal.

#include <QColor>
#include <QToolButton>

class TColorButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)

public:
    explicit TColorButton(QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor = Qt::black;
};
