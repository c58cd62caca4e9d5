/*
 * Gathers the frame names, each main action's name and tool-button name, and every panel unit's
 * names into one sorted list without repeats, built once on first use; DeclaredNames hands that
 * list out and IsDeclaredName looks a name up in it.
 */
#include "tests/editor/DeclaredNames.h"

#include <algorithm>
#include <vector>

#include "editor/frame/FrameNames.h"
#include "editor/panels/PanelUnits.h"
#include "editor/unitMainActions.h"

namespace {

std::vector<std::string_view> Collect()
{
    std::vector<std::string_view> names(frames::Names().begin(), frames::Names().end());
    for (const TMainActionSpec& spec : MainActionSpecs()) {
        names.push_back(spec.Name);
        if (!spec.ToolButton.empty()) names.push_back(spec.ToolButton);
    }
    for (const TPanelUnit& unit : PanelUnits()) {
        const auto owned = unit.Names();
        names.insert(names.end(), owned.begin(), owned.end());
    }
    // A quick-bar command binds to its frame's button, so its name comes twice.
    std::sort(names.begin(), names.end());
    // std::unique drops only adjacent repeats, so the sort above must come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

const std::vector<std::string_view>& Sorted()
{
    // Collect runs once, on the first call; every later call shares its result.
    static const std::vector<std::string_view> names = Collect();
    return names;
}

}  // namespace

std::span<const std::string_view> DeclaredNames()
{
    return Sorted();
}

bool IsDeclaredName(std::string_view name)
{
    // binary_search relies on the sorted order Collect leaves.
    return std::binary_search(Sorted().begin(), Sorted().end(), name);
}
