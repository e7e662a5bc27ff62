#pragma once

// Receives the window's messages on behalf of the application, before the engine's window
// procedure routes them. The application makes one with itself; its handler takes nothing, so
// every message goes on to the engine. A game or a tool hosting the engine that must see or
// take a message installs a sink of its own (`tApplication::fSetMessageSink`).

#include "engine/base/core/Types.hpp"
#include "platform/window/Window.hpp"

namespace Ekr
{
class tAppMessageSink
{
public:
    virtual ~tAppMessageSink() = default;

    // 1: the message goes on to the engine's handling; 0: the sink took it and the window
    // procedure answers 0 for it.
    virtual u32 fOnMessage(Platform::tWindow window, u32 message, Platform::tWParam wParam,
                           Platform::tLParam lParam)
    {
        (void)window;
        (void)message;
        (void)wParam;
        (void)lParam;
        return 1;
    }
};
} // namespace Ekr
