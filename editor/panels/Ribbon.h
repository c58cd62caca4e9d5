#pragma once
// The ribbon on plain widgets: a tab bar over a stack of pages, each page a row of tool bars. A tool bar is a
// frame with its controls above and its caption and option button below; a hidden tool bar takes no room.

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

private:
    QHBoxLayout* FContent;
    QLabel* FCaption;
    QToolButton* FOptionButton;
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

private:
    QTabBar* FTabs;
    QStackedWidget* FPages;
};
