/*
 * Answers, for an entity, which level unit it carries and, through that unit, its goal box or
 * build site. The two fFromEntity lookups at the end both go through tLevelUnit::fFromEntity, so
 * they share its search order and its null result.
 */
#include "game/level/tLevelUnit.hpp"

#include "game/level/tLevelBuildSite.hpp"
#include "game/level/tLevelGoalBox.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tLevelUnit::cClassToken{"tLevelUnit"};

tLogic* tLevelUnit::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so cClassToken must stay a single object; its text plays no
    // part.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

tLevelUnit* tLevelUnit::fFromEntity(tEntity* entity) noexcept
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fLogic()))
    {
        return unit;
    }
    // Reached only when the attached logic is no level unit; the first match in index order wins.
    for (u32 i = 0; i < entity->fExtraLogicCount(); ++i)
    {
        if (tLevelUnit* unit = fLogicCast<tLevelUnit>(entity->fExtraLogic(i)))
        {
            return unit;
        }
    }
    return nullptr;
}

void tLevelUnit::fAddTriggerVolume(tEntity* volume)
{
    if (volume != nullptr)
    {
        mTriggerVolumes.fPushBack(tEntityWeakPtr(volume));
    }
}

void tLevelUnit::fPushScriptInstance(HSQUIRRELVM vm)
{
    sq_pushobject(vm, fLogicScriptObject(this).fGetObject());
}

tLevelGoalBox* tLevelGoalBox::fFromEntity(tEntity* entity) noexcept
{
    tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr ? unit->fGoalBox() : nullptr;
}

tLevelBuildSite* tLevelBuildSite::fFromEntity(tEntity* entity) noexcept
{
    tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
    return unit != nullptr ? unit->fBuildSite() : nullptr;
}
} // namespace Gav
