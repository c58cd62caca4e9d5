/*
 * Lays the frame out as a 2 by 2 grid: the corner at the top left, the top and left rulers along
 * the edges, and the document view in the only stretching cell. Margins and spacing are zero, so
 * the rulers sit flush against the view. The view is then handed the rulers it keeps updated.
 */
#include "engine/widgets/DocumentFrame.h"

#include <QGridLayout>

#include "engine/dtpDocument.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

TDocumentFrame::TDocumentFrame(TdtpDocument& document, QWidget* parent) : QWidget(parent), FDocument(document)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FRulerCorner = new TRsRulerCorner(this);
    FRulerCorner->setFixedSize(kRulerSize, kRulerSize);
    FRulerTop = new TRsRuler(this);
    FRulerTop->SetDirection(rdTop);
    FRulerTop->setFixedHeight(kRulerSize);
    // An explicit minimum of 0 lets the layout shrink the ruler along its length together with the
    // view.
    FRulerTop->setMinimumWidth(0);
    FRulerTop->SetHairLine(true);
    FRulerLeft = new TRsRuler(this);
    FRulerLeft->SetDirection(rdLeft);
    FRulerLeft->setFixedWidth(kRulerSize);
    FRulerLeft->setMinimumHeight(0);
    FRulerLeft->SetHairLine(true);
    FView = new TDocumentView(document, this);
    layout->addWidget(FRulerCorner, 0, 0);
    layout->addWidget(FRulerTop, 0, 1);
    layout->addWidget(FRulerLeft, 1, 0);
    layout->addWidget(FView, 1, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    // SetRulers immediately asks the document to update the rulers, so all three ruler widgets
    // must already exist.
    FView->SetRulers(FRulerTop, FRulerLeft, FRulerCorner);
}

TDocumentFrame::~TDocumentFrame()
{
    // The view lets go of the document before the rulers it updates are gone.
    delete FView;
}
