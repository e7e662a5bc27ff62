#include "engine/app/tGameAppBase.hpp"

namespace Ekr
{
tGameAppBase* tGameAppBase::gInstance = nullptr;

tGameAppBase::tGameAppBase()
{
    gInstance = this;
}

tGameAppBase::~tGameAppBase()
{
    if (gInstance == this)
    {
        gInstance = nullptr;
    }
}

void tGameAppBase::fStartup()
{
    // The screen, the script machine, audio and the preloads start here as they come.
}

void tGameAppBase::fTickApp() {}

void tGameAppBase::fShutdownApp() {}
} // namespace Ekr
