#pragma once
// Puts named states into the window's objects and reads them back. Setting is silent: no control's handler
// runs, so filling the panels never writes back into the shapes; UpdatingControls is held meanwhile for
// routines that a control reaches by other ways than its signals.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/commands/MainFrames.h"

struct TEditorState;

// The objects under a root by objectName. Names are looked up often (every panel refresh sets hundreds), so
// they are indexed once and again only when a name is missing or its object has gone.
class TNamedObjects {
public:
    explicit TNamedObjects(QObject& root);
    ~TNamedObjects();
    TNamedObjects(const TNamedObjects&) = delete;
    TNamedObjects& operator=(const TNamedObjects&) = delete;
    // The one object with this name; raises when there is none, or more than one.
    QObject& Find(std::string_view name);
    // The same, or null when no object has the name.
    QObject* FindOrNull(std::string_view name);
    // A control of a step still to come: null while it does not exist. The window is searched again for
    // such names only once some object has been made since the last search, and then at most once per batch
    // of states: a sync names dozens of them, and searching the whole window for each took most of a
    // selection change.
    QObject* FindToCome(std::string_view name);
    // Starts a batch of lookups (one list of states applied or one read).
    void BeginBatch() { ++FBatch; }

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
    unsigned FBatch = 1;
    unsigned FIndexedInBatch = 0;
    // Set when any object of the program gains a child (a control being made), cleared by a search.
    bool FGrown = true;
    std::unique_ptr<QObject> FGrowthWatcher;
};

// States of names still to come (NamesToCome.h) whose controls do not exist yet are skipped and read back
// empty; any other unknown name raises.
void ApplyFrameStates(TNamedObjects& objects, std::span<const TFrameState> states, TEditorState& state);
TFrameState ReadFrameState(TNamedObjects& objects, std::string_view name);
