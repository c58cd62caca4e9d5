/*
 * Builds the fixed-size wait window, a "Please Wait ..." label over a bar styled by StyleLevelBar,
 * and points the global frmpro at it while it exists. Each showing puts the product name back as
 * the caption.
 */
#include "editor/dialogs/unitPro.h"

#include <QLabel>
#include <QProgressBar>

#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitProgress.h"

Tfrmpro* frmpro = nullptr;

Tfrmpro::Tfrmpro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpro"));
    setFixedSize(459, 106);
    FLabel = new QLabel(QStringLiteral("Please Wait ..."), this);
    FLabel->setObjectName(QStringLiteral("Label1"));
    FLabel->move(80, 16);
    FLabel->adjustSize();
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("advpro"));
    FBar->setGeometry(76, 41, 297, 25);
    StyleLevelBar(*FBar);
    frmpro = this;
}

Tfrmpro::~Tfrmpro()
{
    // Clears the global only while it still names this window, so a window made later keeps its
    // place in it.
    if (frmpro == this) frmpro = nullptr;
}

// Whoever showed it last may have given it a caption of their own.
void Tfrmpro::showEvent(QShowEvent* event)
{
    setWindowTitle(QString::fromLatin1(kProductName));
    QDialog::showEvent(event);
}
