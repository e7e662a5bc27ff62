#pragma once

// The steps the player bot queues instead of acting at once, so that a sale comes before the
// build on the same site and each step can wait for the world: a build waits until the site's
// mount is free and the site is held for the bot's player, a sale until the turret agrees.
// Nothing times out and no step reports an error.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Gav
{
class tPlayerBot;
struct tPlayerBotSite;

class tPlayerBotCommand : public Ekr::tRefCounter
{
public:
    ~tPlayerBotCommand() override = default;
    // Once, when the command becomes the current one.
    virtual void fBegin() {}
    // True when finished.
    virtual bool fTick(Ekr::f32 /*dt*/) { return true; }
};
using tPlayerBotCommandPtr = Ekr::tRefCounterPtr<tPlayerBotCommand>;

// One step of a plan on a site (its build or its sale, tPlayerBot.hpp names the two); the site
// lives in the bot's site list, which never changes after the bot's set-up.
template <bool (tPlayerBotSite::*tStep)(tPlayerBot&)>
class tPlayerBotSiteCommand final : public tPlayerBotCommand
{
public:
    tPlayerBotSiteCommand(tPlayerBot& bot, tPlayerBotSite& site) noexcept : mBot(bot), mSite(site) {}
    bool fTick(Ekr::f32) override { return (mSite.*tStep)(mBot); }

private:
    tPlayerBot& mBot;
    tPlayerBotSite& mSite;
};

// Runs its commands in order, at most one finishing a tick; the next one is begun when the one
// before finishes and first ticked in the next tick.
class tPlayerBotSequence final : public tPlayerBotCommand
{
public:
    void fAdd(const tPlayerBotCommandPtr& command) { mCommands.push_back(command); }
    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mCommands.size()); }
    void fBegin() override;
    bool fTick(Ekr::f32 dt) override;

private:
    std::vector<tPlayerBotCommandPtr> mCommands;
    Ekr::u32 mCurrent = 0;
};
} // namespace Gav
