#pragma once
// Every objectName some unit declared: the frames, the commands and their tool-bar twins, and the controls of
// every panel unit. The window holds each exactly once; a name outside this list is a fault.

#include <span>
#include <string_view>

std::span<const std::string_view> DeclaredNames();
bool IsDeclaredName(std::string_view name);
