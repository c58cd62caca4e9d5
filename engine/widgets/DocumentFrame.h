#pragma once
// A document view with its rulers: the corner, the top ruler, the left ruler and the view, laid out as
// one widget. The rulers follow the view; the view passes its input on to the document.

#include <QWidget>

class TdtpDocument;
class TDocumentView;
class TRsRuler;
class TRsRulerCorner;

class TDocumentFrame : public QWidget {
public:
    explicit TDocumentFrame(TdtpDocument& document, QWidget* parent = nullptr);
    ~TDocumentFrame() override;

    TdtpDocument& Document() const { return FDocument; }
    TDocumentView* View() const { return FView; }
    TRsRuler* RulerTop() const { return FRulerTop; }
    TRsRuler* RulerLeft() const { return FRulerLeft; }
    TRsRulerCorner* RulerCorner() const { return FRulerCorner; }
    // Thickness of the rulers and size of the corner, in pixels.
    static constexpr int kRulerSize = 24;

private:
    TdtpDocument& FDocument;
    TDocumentView* FView = nullptr;
    TRsRuler* FRulerTop = nullptr;
    TRsRuler* FRulerLeft = nullptr;
    TRsRulerCorner* FRulerCorner = nullptr;
};
