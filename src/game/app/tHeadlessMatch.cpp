#include "game/app/tHeadlessMatch.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/projectile/tProjectileLogic.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Gav
{
namespace
{
// The frames a run plays on after its match's end before the game ends (a test's aid: the
// results screen comes a few seconds after the end).
Ekr::tDevVarS32 gFramesAfterTheEnd("Debug_Headless_FramesAfterTheEnd", 0);

constexpr std::uint64_t cFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t cFnvPrime = 1099511628211ull;

struct tHasher
{
    std::uint64_t mValue = cFnvOffset;

    void fBytes(const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            mValue = (mValue ^ bytes[i]) * cFnvPrime;
        }
    }
    void fFloat(Ekr::f32 value) noexcept
    {
        // Both zeros hash alike.
        value = value == 0.0f ? 0.0f : value;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        fBytes(&bits, sizeof(bits));
    }
    void fInt(std::int64_t value) noexcept { fBytes(&value, sizeof(value)); }
    void fPosition(const Ekr::tEntity& entity) noexcept
    {
        const Ekr::Math::tVec3f at = entity.fGetPosition();
        fFloat(at.x);
        fFloat(at.y);
        fFloat(at.z);
    }
};

void fHashProjectiles(const Ekr::tEntity& entity, tHasher& hasher)
{
    for (Ekr::u32 i = 0; i < entity.fChildCount(); ++i)
    {
        const Ekr::tEntity* const child = entity.fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        if (tProjectileLogic::fFromEntity(child) != nullptr)
        {
            hasher.fPosition(*child);
        }
        fHashProjectiles(*child, hasher);
    }
}

const char* fMedalName(Ekr::u32 medal) noexcept
{
    static const char* const cNames[] = {"none", "bronze", "silver", "gold", "platinum"};
    return medal < 5 ? cNames[medal] : "none";
}
} // namespace

tPlayer* tHeadlessMatch::fResultPlayer(const tGameApp& app) noexcept
{
    return app.fBotSeat() != nullptr ? app.fBotSeat() : app.fPlayer(0);
}

std::uint64_t tHeadlessMatch::fStateHash(const tGameApp& app, const tLevelLogic& level)
{
    tHasher hasher;
    for (const Ekr::tEntityWeakPtr& unit : level.fAllUnits())
    {
        Ekr::tEntity* const entity = unit.fGetEntity();
        const tLevelUnit* const logic = tLevelUnit::fFromEntity(entity);
        if (logic == nullptr)
        {
            continue;
        }
        hasher.fPosition(*entity);
        hasher.fFloat(logic->fHitPoints());
        hasher.fInt(logic->fIsDestroyed() ? 1 : 0);
    }
    if (const Ekr::tSceneGraph* const scene = app.fSceneGraph())
    {
        fHashProjectiles(scene->fRootEntity(), hasher);
    }
    for (const tPlayerPtr& player : app.fPlayers())
    {
        hasher.fInt(player ? player->fMoney() : 0);
    }
    for (Ekr::u32 i = 0; i < level.fGoalBoxCount(); ++i)
    {
        const tLevelUnit* const box = tLevelUnit::fFromEntity(level.fGoalBoxEntity(i));
        hasher.fFloat(box != nullptr ? box->fHitPoints() : -1.0f);
    }
    return hasher.mValue;
}

std::string tHeadlessMatch::fResultLine(const tGameApp& app, tLevelLogic& level)
{
    static const Ekr::tStringPtr cCampaignSet("Campaign");
    const tPlayer* const player = fResultPlayer(app);
    const bool won = player != nullptr && player->fVictorious() != 0;
    Ekr::f32 score = 0.0f;
    Ekr::u32 medal = 0;
    Ekr::f32 kills = 0.0f;
    Ekr::s32 team = 0;
    if (player != nullptr)
    {
        // The scoring set's figures of the player's level, as the level's results score them.
        const tScoreTable::tOutputs outputs =
            fPlayerHost().fEvaluateScore(cCampaignSet, player->fScoreInput());
        score = outputs[tScoreTable::cOverall].mScore;
        medal = won ? outputs[tScoreTable::cOverall].mMedal : 0;
        kills = player->fStats().fStat(SessionStatIds::fKills());
        team = player->fTeam();
    }
    Ekr::tEntity* const boxEntity = level.fGoalBoxOfTeam(team);
    const tLevelUnit* const box = tLevelUnit::fFromEntity(boxEntity);
    // A goal box that fell keeps the hit points of its lethal hit until the end-game takes the
    // rest: it has none left.
    const bool fell = boxEntity != nullptr && level.fPresentation().mFinalUnit.fGetEntity() == boxEntity;
    char line[256];
    // The score rounded to a whole number, as the results screen shows it.
    std::snprintf(line, sizeof(line), "%s score %.0f medal %s time %.2f kills %.0f goalbox %.0f",
                  won ? "won" : "lost", static_cast<double>(score), fMedalName(medal),
                  static_cast<double>(level.fMatchTime()), static_cast<double>(kills),
                  static_cast<double>(box != nullptr && !fell ? box->fHitPoints() : 0.0f));
    return line;
}

void tHeadlessMatch::fOnFrame(tGameApp& app)
{
    if (mEnded)
    {
        ++mFramesAfterTheEnd;
        if (!mExitHeld && !mExited && mFramesAfterTheEnd > gFramesAfterTheEnd.mValue)
        {
            mExited = true;
            app.fExitGame(0);
        }
        return;
    }
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    if (level == nullptr || level->fGameMode().fIsFrontEnd() || !app.fLevelActive())
    {
        return;
    }
    if (level != mLevel)
    {
        mLevel = level;
        mLastSecond = -1;
    }
    if (mStateHashes)
    {
        const auto second = static_cast<Ekr::s64>(std::floor(level->fLevelTime()));
        for (; mLastSecond < second; ++mLastSecond)
        {
            if (mLastSecond >= 0)
            {
                Ekr::fLogRaw(0, "State hash at %lld s: %016llx\n", static_cast<long long>(mLastSecond + 1),
                             static_cast<unsigned long long>(fStateHash(app, *level)));
            }
        }
    }
    if (level->mMatchEnded != 0)
    {
        mEnded = true;
        std::printf("%s\n", fResultLine(app, *level).c_str());
        std::fflush(stdout);
        if (!mExitHeld && gFramesAfterTheEnd.mValue <= 0)
        {
            mExited = true;
            app.fExitGame(0);
        }
    }
}
} // namespace Gav
