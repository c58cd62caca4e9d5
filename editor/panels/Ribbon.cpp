#include "editor/panels/Ribbon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// A command chosen in the drop-down, by a button or from a button's menu, closes it, as a choice from a menu
// closes the menu: a menu closes only itself and the menus it came from. Buttons that stay pressed and the
// other controls (boxes, sliders) leave it open for the next change.
void CloseOnChoice(QWidget& body, QWidget& dropDown)
{
    for (QAbstractButton* button : body.findChildren<QAbstractButton*>()) {
        if (!button->isCheckable() &&
            (qobject_cast<QToolButton*>(button) || qobject_cast<QPushButton*>(button)))
            QObject::connect(button, &QAbstractButton::clicked, &dropDown, &QWidget::hide,
                             Qt::UniqueConnection);
    }
    for (QMenu* menu : body.findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::triggered, &dropDown, &QWidget::hide, Qt::UniqueConnection);
}

}  // namespace

TRibbonToolBar::TRibbonToolBar(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    FBody = new QWidget(this);
    FBody->setObjectName(name + QStringLiteral("Body"));
    FBody->installEventFilter(this);
    frame->addWidget(FBody);
    auto* column = new QVBoxLayout(FBody);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    FContent = new QHBoxLayout;
    column->addLayout(FContent, 1);
    auto* footer = new QHBoxLayout;
    FCaption = new QLabel(caption, FBody);
    FCaption->setObjectName(name + QStringLiteral("Caption"));
    FCaption->setAlignment(Qt::AlignCenter);
    footer->addWidget(FCaption, 1);
    FOptionButton = new QToolButton(FBody);
    FOptionButton->setObjectName(name + QStringLiteral("Option"));
    FOptionButton->setAutoRaise(true);
    FOptionButton->setArrowType(Qt::DownArrow);
    FOptionButton->setFixedSize(14, 14);
    // Only a bar whose option does something shows it: the unit that binds it shows it.
    FOptionButton->setVisible(false);
    footer->addWidget(FOptionButton);
    column->addLayout(footer);

    FCollapseButton = new QToolButton(this);
    FCollapseButton->setObjectName(name + QStringLiteral("Collapsed"));
    FCollapseButton->setText(caption);
    FCollapseButton->setToolTip(caption);
    FCollapseButton->setArrowType(Qt::DownArrow);
    FCollapseButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FCollapseButton->setAutoRaise(true);
    FCollapseButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    FCollapseButton->setVisible(false);
    frame->addWidget(FCollapseButton);
    connect(FCollapseButton, &QToolButton::clicked, this, &TRibbonToolBar::ShowDropDown);
    // The button is a drop-down: Enter and Down drop the controls down as Space and a click do.
    FCollapseButton->installEventFilter(this);

    FDropDown = new QFrame(this, Qt::Popup);
    FDropDown->setObjectName(name + QStringLiteral("DropDown"));
    FDropDown->setFrameShape(QFrame::StyledPanel);
    auto* dropped = new QVBoxLayout(FDropDown);
    dropped->setContentsMargins(0, 0, 0, 0);
}

void TRibbonToolBar::SetPreferredWidth(int width)
{
    if (width == FPreferredWidth) return;
    FPreferredWidth = width;
    updateGeometry();
}

QSize TRibbonToolBar::sizeHint() const
{
    const QSize natural = QFrame::sizeHint();
    return FCollapsed ? natural : QSize(std::max(natural.width(), FPreferredWidth), natural.height());
}

int TRibbonToolBar::ExpandedWidth() const
{
    return FBody->minimumSizeHint().width() + 2 * frameWidth();
}

int TRibbonToolBar::ExpandedHeight() const
{
    return FBody->sizeHint().height() + 2 * frameWidth();
}

int TRibbonToolBar::CollapsedWidth() const
{
    return FCollapseButton->sizeHint().width() + 2 * frameWidth();
}

void TRibbonToolBar::SetCollapsed(bool collapsed)
{
    if (collapsed == FCollapsed) return;
    FCollapsed = collapsed;
    if (collapsed) {
        layout()->removeWidget(FBody);
        FDropDown->layout()->addWidget(FBody);
        FBody->setVisible(true);
        FCollapseButton->setVisible(true);
    } else {
        FDropDown->hide();
        FDropDown->layout()->removeWidget(FBody);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, FBody);
        FBody->setVisible(true);
        FCollapseButton->setVisible(false);
    }
}

// The controls drop down under the button, inside the screen, and the first of them takes the keys.
void TRibbonToolBar::ShowDropDown()
{
    FDropDown->adjustSize();
    QPoint at = FCollapseButton->mapToGlobal(QPoint(0, FCollapseButton->height()));
    if (const QScreen* screen = FCollapseButton->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - FDropDown->width())));
        at.setY(std::min(at.y(), std::max(room.top(), room.bottom() + 1 - FDropDown->height())));
    }
    FDropDown->move(at);
    CloseOnChoice(*FBody, *FDropDown);
    FDropDown->show();
    for (QWidget* control : FBody->findChildren<QWidget*>())
        if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(Qt::PopupFocusReason);
            break;
        }
}

// Controls that come and go inside a collapsed bar change what it would need once expanded: the page is told.
bool TRibbonToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FBody && FCollapsed && event->type() == QEvent::LayoutRequest) updateGeometry();
    if (watched == FCollapseButton && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down)) {
            ShowDropDown();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QString TRibbonToolBar::Caption() const
{
    return FCaption->text();
}

void TRibbonToolBar::SetCaption(const QString& caption)
{
    FCaption->setText(caption);
    FCollapseButton->setText(caption);
    FCollapseButton->setToolTip(caption);
}

TRibbonPager::TRibbonPager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdvToolBarPager"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("AdvToolBarPagerTabs"));
    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("AdvToolBarPagerPages"));
    column->addWidget(FTabs);
    column->addWidget(FPages);
    connect(FTabs, &QTabBar::currentChanged, FPages, &QStackedWidget::setCurrentIndex);
}

namespace {

// A page's row of tool bars never gets less room than its tool bars' content asks for. A window narrower than
// the row (a small screen, a large scale) first collapses the bars from the right, each to its button; only a
// row that is still too wide scrolls, instead of laying tool bars over each other.
class TRibbonPageScroller : public QScrollArea {
public:
    explicit TRibbonPageScroller(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // Tab goes to the bars' controls, never to the row around them, which shows no focus.
        setFocusPolicy(Qt::NoFocus);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // As high as the row, and the scroll bar under it only while the row is wider than the window, so the
    // bar never covers the tool bars and takes no room when it is not shown.
    QSize minimumSizeHint() const override
    {
        const int row = widget() ? std::max(widget()->minimumSizeHint().height(), TallestBar()) : 0;
        return {0, row + ScrollBarRoom()};
    }
    QSize sizeHint() const override
    {
        const QSize row = widget() ? widget()->sizeHint() : QSize();
        return {row.width(),
                std::max(row.height(), minimumSizeHint().height() - ScrollBarRoom()) + ScrollBarRoom()};
    }

protected:
    // A tool bar shown or filled later makes the row taller: the ribbon grows with it instead of cutting off
    // the bars' captions. The scroll area already watches its row; it only never passes the change up.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            Fit();
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        Fit();
        QScrollArea::resizeEvent(event);
        const bool needed = widget() && widget()->minimumSizeHint().width() > width();
        if (needed == FScrollBarNeeded) return;
        FScrollBarNeeded = needed;
        updateGeometry();
    }

private:
    // Which bars are collapsed follows from the bars' expanded widths and the room alone, never from which
    // are collapsed now, so that the change it makes does not change it again.
    void Fit()
    {
        auto* row = widget() ? qobject_cast<QBoxLayout*>(widget()->layout()) : nullptr;
        if (row == nullptr || width() <= 0) return;
        std::vector<TRibbonToolBar*> bars;
        const QMargins margins = row->contentsMargins();
        int need = margins.left() + margins.right();
        int items = 0;
        for (int i = 0; i < row->count(); ++i) {
            QWidget* item = row->itemAt(i)->widget();
            if (item == nullptr || item->isHidden()) continue;
            ++items;
            if (auto* bar = qobject_cast<TRibbonToolBar*>(item)) {
                bars.push_back(bar);
                need += bar->ExpandedWidth();
            } else {
                need += item->minimumSizeHint().width();
            }
        }
        need += std::max(0, items - 1) * std::max(0, row->spacing());
        std::vector<bool> collapse(bars.size(), false);
        for (size_t i = bars.size(); i-- > 0 && need > width();) {
            collapse[i] = true;
            need -= bars[i]->ExpandedWidth() - bars[i]->CollapsedWidth();
        }
        bool changed = false;
        for (size_t i = 0; i < bars.size(); ++i) {
            changed = changed || bars[i]->Collapsed() != collapse[i];
            bars[i]->SetCollapsed(collapse[i]);
        }
        // A bar's controls that come back from its drop-down join the end of the window's Tab order.
        if (changed)
            for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
                if (auto* pager = qobject_cast<TRibbonPager*>(up)) {
                    pager->ChainTabOrder();
                    break;
                }
    }

    int ScrollBarRoom() const { return FScrollBarNeeded ? horizontalScrollBar()->sizeHint().height() : 0; }

    // Every bar of the row counts, shown or not: the ribbon keeps one height whichever bars a selection
    // brings up, so the window's content never moves under a click aimed a moment before.
    int TallestBar() const
    {
        int tallest = 0;
        for (const TRibbonToolBar* bar :
             widget()->findChildren<TRibbonToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            tallest = std::max(tallest, bar->ExpandedHeight());
        const QMargins margins = widget()->layout() ? widget()->layout()->contentsMargins() : QMargins();
        return tallest + margins.top() + margins.bottom();
    }

    bool FScrollBarNeeded = false;
};

}  // namespace

QWidget* TRibbonPager::AddPage(const QString& name, const QString& caption)
{
    auto* scroller = new TRibbonPageScroller(FPages);
    scroller->setObjectName(name + QStringLiteral("Scroller"));
    auto* page = new QWidget(scroller);
    page->setObjectName(name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addStretch(1);
    scroller->setWidget(page);
    FPages->addWidget(scroller);
    FTabs->addTab(caption);
    return page;
}

TRibbonToolBar* TRibbonPager::AddToolBar(QWidget* page, const QString& name, const QString& caption)
{
    auto* bar = new TRibbonToolBar(name, caption, page);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    row->insertWidget(row->count() - 1, bar);
    return bar;
}

void TRibbonPager::ChainTabOrder()
{
    QWidget* previous = FTabs;
    for (int page = 0; page < FPages->count(); ++page)
        for (QWidget* control : FPages->widget(page)->findChildren<QWidget*>()) {
            // A collapsed bar's controls stand in its drop-down, a window of their own.
            if (!(control->focusPolicy() & Qt::TabFocus) || control->window() != FTabs->window()) continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
}

void TRibbonPager::SetCurrentPage(int index)
{
    FTabs->setCurrentIndex(index);
}

int TRibbonPager::CurrentPage() const
{
    return FTabs->currentIndex();
}
