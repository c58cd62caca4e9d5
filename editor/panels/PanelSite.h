#pragma once
// Where a panel unit builds its controls: the main window, whose empty frames it fills (found by their
// declared names), and the editor's context, which its controls' handlers pass to their routines.

#include <QWidget>
#include <stdexcept>
#include <string>
#include <string_view>

#include "editor/frame/EditorContext.h"

struct TPanelSite {
    QWidget& Window;
    TEditorContext& Context;
};

// The one frame of type T with this name in the window; raises when there is none.
template <class T>
T& FrameOf(TPanelSite& site, std::string_view name)
{
    auto* frame =
        site.Window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (frame == nullptr) throw std::logic_error("no frame named " + std::string(name));
    return *frame;
}
