#pragma once
#include "app/ErrorDisplay.h"

#include <QAbstractButton>
#include <QObject>

#include <concepts>
#include <functional>
#include <utility>

// Every handler runs through the guard: an error that escapes it is shown by the default
// error display, the rest of the handler is skipped and the event loop goes on. No
// exception ever crosses Qt's event loop.

// Runs the handler; returns false when it raised an error (already shown).
template <typename Handler>
bool guarded(Handler&& handler)
{
    try {
        std::invoke(std::forward<Handler>(handler));
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

// Binds a signal to a handler through the guard. The handler takes the signal's
// arguments, or only the first few of them, or none. The binding ends with context.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection bindSignal(const Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [handler = std::move(handler)](auto&&... args)
                                requires std::invocable<const Handler&, decltype(args)...>
                            { guarded([&] { std::invoke(handler, args...); }); });
}

// Binds a button's click to a handler that takes no arguments.
template <typename Handler>
QMetaObject::Connection bindClick(QAbstractButton* button, Handler handler)
{
    return bindSignal(button, &QAbstractButton::clicked, button, std::move(handler));
}
