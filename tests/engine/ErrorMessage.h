#pragma once
// The message an action raises, for tests that assert on the exact text a user would see.

#include <functional>
#include <string>

#include "platform/Exceptions.h"

inline std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}
