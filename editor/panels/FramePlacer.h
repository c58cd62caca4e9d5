#pragma once
// Where one frame's controls go, for the panel units that build controls into the window's frames.

#include <QLayout>
#include <QWidget>
#include <string_view>
#include <utility>

#include "editor/QtStrings.h"

class QGridLayout;
class QVBoxLayout;
class TPanelSite;

// Where one frame's controls go: a ribbon bar's in columns three cells high, a legacy panel's one below the
// other (after what other units put there).
class TFramePlacer {
public:
    TFramePlacer(TPanelSite& site, std::string_view frameName);

    // A new cell, with its caption when there is one; controls added to it sit in one row.
    QWidget& Cell(const char* caption = "");

    template <class T, class... Args>
    T& Add(QWidget& cell, std::string_view name, Args&&... args)
    {
        auto* widget = new T(std::forward<Args>(args)..., &cell);
        widget->setObjectName(ToQString(name));
        cell.layout()->addWidget(widget);
        return *widget;
    }

    template <class T, class... Args>
    T& AddCell(const char* caption, std::string_view name, Args&&... args)
    {
        return Add<T>(Cell(caption), name, std::forward<Args>(args)...);
    }

private:
    static constexpr int kRows = 3;
    QWidget& FFrame;
    QGridLayout* FGrid = nullptr;
    QVBoxLayout* FStack = nullptr;
    int FCount = 0;
};
