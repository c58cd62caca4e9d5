/*
 * Holds the names of controls whose panels are still to be built, and tells by binary search over
 * a sorted copy whether a name is one of them; NamesToCome gives them in listed order.
 */
#include "editor/commands/NamesToCome.h"

#include <algorithm>
#include <vector>

#include "editor/commands/CommandStates.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"

namespace {

constexpr std::string_view kNamesToCome[] = {
    ctl::imageObjectPreview,
};

const std::vector<std::string_view>& Sorted()
{
    // Sorted once, on the first call; binary_search needs sorted order, which kNamesToCome itself
    // need not keep.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> sorted(std::begin(kNamesToCome), std::end(kNamesToCome));
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

}  // namespace

std::span<const std::string_view> NamesToCome()
{
    return kNamesToCome;
}

bool IsNameToCome(std::string_view name)
{
    return std::binary_search(Sorted().begin(), Sorted().end(), name);
}
