#pragma once

// The game's application object: it names the window, sets the frame-time limits and the icon,
// and starts, ticks and stops the game on top of the engine's game application base.

#include "engine/app/tGameAppBase.hpp"

namespace Gav
{
class tGameApp : public Ekr::tGameAppBase
{
public:
    static constexpr const char* cAppName = "Gavrolt: Dellquist";
    static constexpr Ekr::s32 cIconId = 101;

    tGameApp();
    ~tGameApp() override;

    // The one game application; never null once it was made.
    static tGameApp* fInstance() noexcept { return gInstance; }

    void fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId) override;
    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;

private:
    static tGameApp* gInstance;
};
} // namespace Gav
