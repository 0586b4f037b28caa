/*
 * Runs one form handler through the guard; an empty handler counts as success.
 */
#include "app/FormHandlers.h"

#include "app/Guard.h"

bool FormHandlers::run(const std::function<void()>& handler)
{
    return !handler || guarded(handler);
}
