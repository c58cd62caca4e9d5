#pragma once
// The names of controls that the panel steps still to come will build. Routines already set them; until a
// control exists, the window skips a state for a listed name (and for nothing else), and reads it back as
// empty. Each panel step removes its names from the list as it builds their controls.

#include <span>
#include <string_view>

std::span<const std::string_view> NamesToCome();
bool IsNameToCome(std::string_view name);
