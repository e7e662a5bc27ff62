#pragma once

// The base of a game's application: the application object with the game-facing parts of the
// engine started, ticked and stopped in a fixed order. A game derives from it, fills in
// `fConfigureApp`, and calls the base `fStartup`, `fTickApp` and `fShutdownApp` from its own.
// Exactly one exists at a time.

#include "engine/app/tApplication.hpp"

namespace Ekr
{
class tGameAppBase : public tApplication
{
public:
    tGameAppBase();
    ~tGameAppBase() override;

    // The one game application, null before the first is made.
    static tGameAppBase* fInstance() noexcept { return gInstance; }

    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;

private:
    static tGameAppBase* gInstance;
};
} // namespace Ekr
