#include "editor/panels/Ribbon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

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

namespace {

// A page's tool bars, left to right, in as many rows as the window's width needs: a bar that does not fit
// beside the ones before it starts the next row, so a small screen or a large scale makes the ribbon taller
// instead of cutting bars off behind a scroll bar. The bars of one row share its height.
class TRibbonRowLayout final : public QLayout {
public:
    explicit TRibbonRowLayout(QWidget* page) : QLayout(page)
    {
        setContentsMargins(2, 2, 2, 2);
        setSpacing(2);
    }
    ~TRibbonRowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { FItems.push_back(item); }
    int count() const override { return static_cast<int>(FItems.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? FItems[static_cast<size_t>(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = FItems[static_cast<size_t>(index)];
        FItems.erase(FItems.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }
    // All bars in one row.
    QSize sizeHint() const override
    {
        int width = 0, height = 0, shown = 0;
        for (QLayoutItem* item : FItems) {
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            width += size.width();
            height = std::max(height, size.height());
            ++shown;
        }
        return QSize(width + std::max(0, shown - 1) * spacing(), height) + Margins();
    }
    // The widest bar alone in its row.
    QSize minimumSize() const override
    {
        QSize size(0, 0);
        for (QLayoutItem* item : FItems)
            if (!item->isEmpty()) size = size.expandedTo(QSize(item->minimumSize().width(), item->sizeHint().height()));
        return size + Margins();
    }

private:
    QSize Margins() const
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }

    // Places the bars row by row inside `rect` (only measures without `place`); the height they take.
    int Arrange(const QRect& rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        std::vector<std::pair<QLayoutItem*, int>> row;
        int top = area.top(), left = area.left(), rowHeight = 0;
        const auto endRow = [&] {
            if (place)
                for (auto [item, x] : row) item->setGeometry(QRect(x, top, item->sizeHint().width(), rowHeight));
            if (!row.empty()) top += rowHeight + spacing();
            row.clear();
            left = area.left();
            rowHeight = 0;
        };
        for (QLayoutItem* item : FItems) {
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            if (!row.empty() && left + size.width() > area.right() + 1) endRow();
            row.emplace_back(item, left);
            left += size.width() + spacing();
            rowHeight = std::max(rowHeight, size.height());
        }
        endRow();
        const int used = top == area.top() ? 0 : top - spacing() - area.top();
        return used + contentsMargins().top() + contentsMargins().bottom();
    }

    std::vector<QLayoutItem*> FItems;
};

}  // namespace

// The pages, one shown at a time over the whole of this widget, which is as tall as the page it shows needs
// at its width (not as its tallest page, as a stacked layout would make it).
class TRibbonPages final : public QWidget {
public:
    explicit TRibbonPages(QWidget* parent) : QWidget(parent) {}

    void Add(QWidget* page)
    {
        page->setParent(this);
        FPages.push_back(page);
        page->setVisible(FPages.size() == 1);
        Fit();
    }
    void SetCurrent(int index)
    {
        if (index < 0 || index >= static_cast<int>(FPages.size()) || index == FCurrent) return;
        FPages[static_cast<size_t>(index)]->show();
        FPages[static_cast<size_t>(FCurrent)]->hide();
        FCurrent = index;
        Fit();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget* page = Current();
        return page && page->layout() ? page->layout()->totalHeightForWidth(width) : 0;
    }
    QSize sizeHint() const override
    {
        const QWidget* page = Current();
        return page ? page->sizeHint() : QSize();
    }
    QSize minimumSizeHint() const override
    {
        QSize size(0, 0);
        for (const QWidget* page : FPages) size = size.expandedTo(page->minimumSizeHint());
        return size;
    }

protected:
    bool event(QEvent* event) override
    {
        // A page's bars shown, hidden or filled: its height at this width may change.
        if (event->type() == QEvent::LayoutRequest) Fit();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (QWidget* page = Current()) page->setGeometry(rect());
    }

private:
    QWidget* Current() const { return FPages.empty() ? nullptr : FPages[static_cast<size_t>(FCurrent)]; }
    // The layouts above keep the heights they asked for at each width: every one of them asks again.
    void Fit()
    {
        if (QWidget* page = Current()) page->setGeometry(rect());
        updateGeometry();
        for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget())
            if (above->layout() != nullptr) above->layout()->invalidate();
    }

    std::vector<QWidget*> FPages;
    int FCurrent = 0;
};

TRibbonPager::TRibbonPager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdvToolBarPager"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("AdvToolBarPagerTabs"));
    FPages = new TRibbonPages(this);
    FPages->setObjectName(QStringLiteral("AdvToolBarPagerPages"));
    column->addWidget(FTabs);
    column->addWidget(FPages);
    connect(FTabs, &QTabBar::currentChanged, FPages, [this](int index) { FPages->SetCurrent(index); });
}

QWidget* TRibbonPager::AddPage(const QString& name, const QString& caption)
{
    auto* page = new QWidget(FPages);
    page->setObjectName(name);
    new TRibbonRowLayout(page);
    FPages->Add(page);
    FTabs->addTab(caption);
    return page;
}

TRibbonToolBar* TRibbonPager::AddToolBar(QWidget* page, const QString& name, const QString& caption)
{
    auto* bar = new TRibbonToolBar(name, caption, page);
    page->layout()->addWidget(bar);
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
