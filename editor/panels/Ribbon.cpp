#include "editor/panels/Ribbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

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

QWidget* TRibbonPager::AddPage(const QString& name, const QString& caption)
{
    auto* page = new QWidget(FPages);
    page->setObjectName(name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addStretch(1);
    FPages->addWidget(page);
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
