#pragma once
// Edit and arrange commands. Filled in with their step; until then the commands are named and do nothing.

#include <string_view>

#include "editor/commands/ActionSpec.h"

namespace cmd {
inline constexpr std::string_view mnuModify = "mnuModify";
}  // namespace cmd

TActionSpecs EditActionSpecs();
