#pragma once

// Networking's start for the game: the sockets, the networking base library (Vorn's services)
// and the main thread's share of the network library, before the network manager is made. The
// start is counted once however often it is asked for.

namespace Gav
{
void fStartNetworking();
bool fNetworkingStarted() noexcept;
// The counterpart of the start, at shutdown.
void fStopNetworking() noexcept;
// What the main thread still holds of the network library, for a program that ends without
// its shutdown (a failed start-up): the application's destructor calls it; after a stop it does
// nothing.
void fReleaseMainThreadNetworking() noexcept;
} // namespace Gav
