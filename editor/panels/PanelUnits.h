#pragma once
// Every panel unit, once, in the order their controls are built: each builds its controls into the empty
// frames of the main window and declares the objectNames it owns.

#include <span>
#include <string_view>

struct TPanelSite;

struct TPanelUnit {
    void (*Build)(TPanelSite& site);
    std::span<const std::string_view> (*Names)();
};

std::span<const TPanelUnit> PanelUnits();
