#pragma once
// A button that shows a colour: the panels' colour choosers. The binder sets its colour through the "color"
// property, silently. A user's click opens the colour dialog; the colour the user accepts is shown and
// handed on through ColorPicked, the one signal a panel binds.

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
    void ColorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Pick();

    QColor FColor = Qt::black;
};
