#include "platform/orvia/Orvia.hpp"

#include "platform/kernel/Environment.hpp"
#include "platform/kernel/InjectedFailures.hpp"

#include <deque>

namespace Platform::Orvia
{
namespace
{
// One overlay operation at a time: the caller waits for it before it opens another.
struct tOperation
{
    std::uint32_t mId = 0;
    std::uint32_t mPumpsLeft = 0;
};

struct tClient
{
    Test::tSettings mSettings;
    Test::tCalls mCalls;
    bool mRunning = false;
    std::deque<tEvent> mEvents;
    tInjectedFailures mUpdateFailures;
    tOperation mOperation;
    std::uint32_t mNextOperationId = 1;
};

// A development program started with an account for the client (Development::fOrviaAccount)
// finds it running for that account, with its ticket; otherwise it is not running.
Test::tSettings fSettingsFromEnvironment()
{
    Test::tSettings settings;
    settings.mRunning = Development::fOrviaAccount(settings.mAccountId, settings.mTicket);
    return settings;
}

tClient& fClient()
{
    static auto* client = []
    {
        auto* made = new tClient;
        made->mSettings = fSettingsFromEnvironment();
        return made;
    }();
    return *client;
}

bool fIsCurrent(const tOverlapped& operation) noexcept
{
    const tClient& client = fClient();
    return client.mRunning && operation.mWords[0] != 0 && operation.mWords[0] == client.mOperation.mId;
}
} // namespace

bool fStart() noexcept
{
    tClient& client = fClient();
    ++client.mCalls.mStarts;
    client.mRunning = client.mSettings.mRunning;
    return client.mRunning;
}

bool fUpdate() noexcept
{
    tClient& client = fClient();
    ++client.mCalls.mUpdates;
    if (!client.mRunning || client.mUpdateFailures.fTake())
    {
        return false;
    }
    if (client.mOperation.mPumpsLeft != 0)
    {
        --client.mOperation.mPumpsLeft;
    }
    return true;
}

bool fGetNextEvent(tEvent& event) noexcept
{
    tClient& client = fClient();
    if (client.mEvents.empty())
    {
        return false;
    }
    event = client.mEvents.front();
    client.mEvents.pop_front();
    return true;
}

bool fShowOverlay(std::uint32_t section, tOverlapped& operation) noexcept
{
    tClient& client = fClient();
    client.mCalls.mOverlaySections.push_back(section);
    if (!client.mRunning || client.mSettings.mOverlayRefused)
    {
        return false;
    }
    client.mOperation.mId = client.mNextOperationId++;
    client.mOperation.mPumpsLeft = client.mSettings.mOverlayPumps;
    operation = tOverlapped();
    operation.mWords[0] = client.mOperation.mId;
    return true;
}

bool fHasOverlappedOperationCompleted(const tOverlapped& operation) noexcept
{
    // An operation the client does not know (or one cut off by a quit) counts as finished, so
    // that nobody waits for it.
    return !fIsCurrent(operation) || fClient().mOperation.mPumpsLeft == 0;
}

bool fGetOverlappedOperationResult(const tOverlapped& operation, std::uint32_t& result) noexcept
{
    const tClient& client = fClient();
    if (!fIsCurrent(operation) || client.mOperation.mPumpsLeft != 0 ||
        client.mSettings.mOverlayResultUnavailable)
    {
        return false;
    }
    result = client.mSettings.mOverlayResult;
    return true;
}

const char* fAccountIdUtf8() noexcept
{
    const tClient& client = fClient();
    return client.mRunning ? client.mSettings.mAccountId.c_str() : "";
}

const char* fTicketUtf8() noexcept
{
    tClient& client = fClient();
    ++client.mCalls.mTicketReads;
    return client.mRunning ? client.mSettings.mTicket.c_str() : "";
}

std::int32_t fRefreshActions() noexcept
{
    tClient& client = fClient();
    ++client.mCalls.mRefreshes;
    return client.mRunning ? 1 : 0;
}

void fQuit() noexcept
{
    tClient& client = fClient();
    ++client.mCalls.mQuits;
    client.mRunning = false;
    client.mOperation = tOperation();
}

namespace Test
{
void fConfigure(const tSettings& settings)
{
    tClient& client = fClient();
    client.mSettings = settings;
    client.mCalls = tCalls();
    client.mRunning = false;
    client.mEvents.clear();
    client.mUpdateFailures.fSet(0);
    client.mOperation = tOperation();
}

void fQueueEvent(std::uint32_t type)
{
    fClient().mEvents.push_back(tEvent{type, 0});
}

void fFailUpdates(std::uint32_t count)
{
    fClient().mUpdateFailures.fSet(count);
}

const tCalls& fCalls() noexcept
{
    return fClient().mCalls;
}
} // namespace Test
} // namespace Platform::Orvia
