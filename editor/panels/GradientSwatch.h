#pragma once
// The gradient tool's pictures: a swatch that shows the two gradient colours in the style of the direction
// its direction box holds, and a plain colour panel. The binder gives the swatch its colours through the
// "colors" property and the panel its colour through "color", silently; the swatch reads its direction box
// when it paints, so it follows a direction however it was set.

#include <QColor>
#include <QFrame>
#include <QVariantList>

class QComboBox;

class TGradientSwatch : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QVariantList colors READ Colors WRITE SetColors)

public:
    explicit TGradientSwatch(QWidget* parent = nullptr);

    QVariantList Colors() const;
    void SetColors(const QVariantList& colors);
    // The box whose index is the gradient direction shown.
    void FollowDirection(const QComboBox* directionBox) { FDirectionBox = directionBox; }
    QColor Begin() const { return FBegin; }
    QColor End() const { return FEnd; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QComboBox* FDirectionBox = nullptr;
    QColor FBegin = Qt::white;
    QColor FEnd = Qt::black;
};

class TColorPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor)

public:
    explicit TColorPanel(QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor FColor = Qt::black;
};
