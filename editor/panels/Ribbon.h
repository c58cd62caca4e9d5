#pragma once
// The ribbon on plain widgets: a tab bar over a stack of pages, each page a row of tool bars. A tool bar is a
// frame with its controls above and its caption and option button below; a hidden tool bar takes no room.
// A row wider than its window collapses its tool bars from the right, as an office ribbon does: a collapsed
// bar is one button with its caption, which drops its controls down below it.

#include <QFrame>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

class TRibbonToolBar : public QFrame {
    Q_OBJECT
public:
    TRibbonToolBar(const QString& name, const QString& caption, QWidget* parent = nullptr);
    // Where the tool bar's controls go.
    QHBoxLayout* Content() const { return FContent; }
    QToolButton* OptionButton() const { return FOptionButton; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    // The width the bar takes where the row has room; a narrower row shrinks it down to its controls' least.
    void SetPreferredWidth(int width);
    QSize sizeHint() const override;
    // The width the bar takes with its controls shown, whether it is collapsed or not.
    int ExpandedWidth() const;
    // The width the bar takes collapsed to its button.
    int CollapsedWidth() const;
    // The height the bar takes with its controls shown, whether it is shown, hidden or collapsed.
    int ExpandedHeight() const;
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool collapsed);
    // The button a collapsed bar shows in its place.
    QToolButton* CollapseButton() const { return FCollapseButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDropDown();

    QWidget* FBody;
    QHBoxLayout* FContent;
    QLabel* FCaption;
    QToolButton* FOptionButton;
    QToolButton* FCollapseButton;
    QFrame* FDropDown;
    bool FCollapsed = false;
    int FPreferredWidth = 0;
};

class TRibbonPager : public QWidget {
    Q_OBJECT
public:
    explicit TRibbonPager(QWidget* parent = nullptr);
    // A new page; its tool bars are added left to right.
    QWidget* AddPage(const QString& name, const QString& caption);
    TRibbonToolBar* AddToolBar(QWidget* page, const QString& name, const QString& caption);
    void SetCurrentPage(int index);
    int CurrentPage() const;
    QTabBar* Tabs() const { return FTabs; }
    // Tab goes from the page tabs through each page's bars left to right, whenever their controls were made
    // and wherever a bar was collapsed and expanded again.
    void ChainTabOrder();

private:
    QTabBar* FTabs;
    QStackedWidget* FPages;
};
