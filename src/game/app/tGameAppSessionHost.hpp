#pragma once

// The game application's answers to its session object (session/tGameSessionHost.hpp).

#include <memory>

namespace Gav
{
class tGameApp;
class tGameSessionHost;

// The application's host object for its session; the session data holds it.
std::unique_ptr<tGameSessionHost> fMakeGameSessionHost(tGameApp& app);
} // namespace Gav
