#pragma once
// The rulers along the top and left of the document view, and the corner where they meet. They draw the
// scale the engine computes (engine/RsRuler.h) and a hair line that follows the mouse.

#include <QColor>
#include <QString>
#include <QWidget>

#include "engine/RsRuler.h"

enum TRulerDir { rdTop, rdLeft, rdRight, rdBottom };
enum THairLineStyle { hlsLine, hlsRect };
enum TCornerPos { cpLeftTop, cpRightTop, cpLeftBottom, cpRightBottom };

class TRsBaseRuler : public QWidget {
public:
    explicit TRsBaseRuler(QWidget* parent = nullptr);

    TRulerUnit Units() const { return FUnits; }
    virtual void SetUnits(TRulerUnit value) { FUnits = value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    QColor ScaleColor() const { return FScaleColor; }
    void SetScaleColor(const QColor& value);
    QColor TickColor() const { return FTickColor; }
    void SetTickColor(const QColor& value);
    // The screen's pixels per inch for the pixel unit; the widget's logical dpi unless set.
    double PixelsPerInch() const;
    void SetPixelsPerInch(double value) { FPixelsPerInch = value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The inset of the scale inside the edge: 2 pixels, 1 when flat.
    int Inset() const { return FFlat ? 1 : 2; }
    // The height of the scale band: the text height of "0" and 6 pixels.
    int BandSize() const;
    void PaintBase(class QPainter& painter);

    TRulerUnit FUnits = ruCenti;

private:
    bool FFlat = false;
    QColor FScaleColor;
    QColor FTickColor;
    double FPixelsPerInch = 0;
};

class TRsRuler : public TRsBaseRuler {
public:
    explicit TRsRuler(QWidget* parent = nullptr);

    void SetUnits(TRulerUnit value) override;
    TRulerDir Direction() const { return FDirection; }
    void SetDirection(TRulerDir value);
    bool HairLine() const { return FHairLine; }
    void SetHairLine(bool value);
    int HairLinePos() const { return FHairLinePos; }
    // Repaints only the old and the new hair line.
    void SetHairLinePos(int value);
    THairLineStyle HairLineStyle() const { return FHairLineStyle; }
    void SetHairLineStyle(THairLineStyle value);
    double Offset() const { return FOffset; }
    void SetOffset(double value);
    bool ShowMinus() const { return FShowMinus; }
    void SetShowMinus(bool value);
    double ScreenDpm() const { return FScreenDpm; }
    void SetScreenDpm(double value);

    bool Horizontal() const { return FDirection == rdTop || FDirection == rdBottom; }
    int Length() const { return Horizontal() ? width() : height(); }
    // The widget rectangle the hair line at pos covers (line: the pixel before pos; bar: from the band's
    // start).
    QRect HairLineRect(int pos) const;
    QRect BandRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TRulerDir FDirection = rdTop;
    bool FHairLine = false;
    int FHairLinePos = -1;
    THairLineStyle FHairLineStyle = hlsLine;
    double FOffset = 0;
    bool FShowMinus = true;
    double FScreenDpm = 2.3;
};

class TRsRulerCorner : public TRsBaseRuler {
    Q_OBJECT
public:
    explicit TRsRulerCorner(QWidget* parent = nullptr);

    void SetUnits(TRulerUnit value) override;
    TCornerPos Position() const { return FPosition; }
    void SetPosition(TCornerPos value);
    const QString& Caption() const { return FCaption; }

signals:
    // The left button pressed and released over the corner.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TCornerPos FPosition = cpLeftTop;
    QString FCaption;
    bool FPressed = false;
};
