#pragma once
// Puts named states into the window's objects and reads them back. Setting is silent: no control's handler
// runs, so filling the panels never writes back into the shapes; UpdatingControls is held meanwhile for
// routines that a control reaches by other ways than its signals.

#include <QObject>
#include <QPointer>
#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/frame/MainFrames.h"

struct TEditorState;

// The objects under a root by objectName. Names are looked up often (every panel refresh sets hundreds), so
// they are indexed once and again only when a name is missing or its object has gone.
class TNamedObjects {
public:
    explicit TNamedObjects(QObject& root);
    TNamedObjects(const TNamedObjects&) = delete;
    TNamedObjects& operator=(const TNamedObjects&) = delete;
    // The one object with this name; raises when there is none, or more than one.
    QObject& Find(std::string_view name);
    // The same, or null when no object has the name.
    QObject* FindOrNull(std::string_view name);

private:
    void Index();

    QObject& FRoot;
    // Looked up by the names' own UTF-8 text: a selection change looks up hundreds, and turning each into a
    // QString first took a tenth of it.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    // A name held by several objects maps to null.
    std::unordered_map<std::string, QPointer<QObject>, TNameHash, std::equal_to<>> FObjects;
};

// An unknown name raises.
void ApplyFrameStates(TNamedObjects& objects, std::span<const TFrameState> states, TEditorState& state);
TFrameState ReadFrameState(TNamedObjects& objects, std::string_view name);
