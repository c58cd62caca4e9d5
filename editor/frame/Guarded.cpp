/*
 * Runs the handler and logs any exception's message, or "unknown failure", after where; nothing is
 * rethrown.
 */
#include "editor/frame/Guarded.h"

#include <QtGlobal>
#include <exception>

void Guarded(const char* where, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("%s: %s", where, error.what());
    } catch (...) {
        qWarning("%s: unknown failure", where);
    }
}
