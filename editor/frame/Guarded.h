#pragma once
// Runs a user-interface handler so that its failure neither ends the program nor escapes into Qt's event
// loop: what was thrown is logged with where it happened. Flags, batches and cursors are put back by the RAII
// guards inside the handler.

#include <functional>

void Guarded(const char* where, const std::function<void()>& handler);
