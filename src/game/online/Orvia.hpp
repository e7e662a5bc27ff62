#pragma once

// The publisher's platform client. No client exists on this machine and the game never starts
// one, so it is not running: its event pump does nothing and its quit has nothing to stop. The
// game still pumps it every frame and quits it at shutdown, as it would a running client.

namespace Gav::Online
{
bool fOrviaIsRunning() noexcept;
// Pumps the client's events once a frame.
void fUpdateOrviaEvents(float frameTime) noexcept;
// Shuts the client down.
void fOrviaQuit() noexcept;

// How often the game pumped and quit the client, for tests.
struct tOrviaRecord
{
    unsigned mPumps = 0;
    unsigned mQuits = 0;
};
tOrviaRecord fOrviaRecord() noexcept;
void fResetOrviaRecord() noexcept;
} // namespace Gav::Online
