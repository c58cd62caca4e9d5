#include "editor/panels/Ribbon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TRibbonToolBar::TRibbonToolBar(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    FContent = new QHBoxLayout;
    column->addLayout(FContent, 1);
    auto* footer = new QHBoxLayout;
    FCaption = new QLabel(caption, this);
    FCaption->setObjectName(name + QStringLiteral("Caption"));
    FCaption->setAlignment(Qt::AlignCenter);
    footer->addWidget(FCaption, 1);
    FOptionButton = new QToolButton(this);
    FOptionButton->setObjectName(name + QStringLiteral("Option"));
    FOptionButton->setAutoRaise(true);
    FOptionButton->setArrowType(Qt::DownArrow);
    FOptionButton->setFixedSize(14, 14);
    // Only a bar whose option does something shows it: the unit that binds it shows it.
    FOptionButton->setVisible(false);
    footer->addWidget(FOptionButton);
    column->addLayout(footer);
}

QString TRibbonToolBar::Caption() const
{
    return FCaption->text();
}

void TRibbonToolBar::SetCaption(const QString& caption)
{
    FCaption->setText(caption);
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

// A page's row of tool bars never gets less room than its tool bars' content asks for: a window narrower
// than the row (a small screen, a large scale) scrolls the row instead of laying tool bars over each other.
class TRibbonPageScroller : public QScrollArea {
public:
    explicit TRibbonPageScroller(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // As high as the row, and the scroll bar under it only while the row is wider than the window, so the
    // bar never covers the tool bars and takes no room when it is not shown.
    QSize minimumSizeHint() const override
    {
        const int row = widget() ? widget()->minimumSizeHint().height() : 0;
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
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        const bool needed = widget() && widget()->minimumSizeHint().width() > width();
        if (needed == FScrollBarNeeded) return;
        FScrollBarNeeded = needed;
        updateGeometry();
    }

private:
    int ScrollBarRoom() const { return FScrollBarNeeded ? horizontalScrollBar()->sizeHint().height() : 0; }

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

void TRibbonPager::SetCurrentPage(int index)
{
    FTabs->setCurrentIndex(index);
}

int TRibbonPager::CurrentPage() const
{
    return FTabs->currentIndex();
}
