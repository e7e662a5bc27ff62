/*
 * Joins the sources of child entities to a unit's source and keeps those joins up to date. fAdd
 * only lists a child; fTick compares the source each child has now with the one last linked and
 * links, relinks or drops it. mLinked is the record of what was joined, so fLink and fUnlink must
 * keep it true.
 */
#include "game/unit/tUnitAudioLinker.hpp"

#include "engine/fx/tAudioLogic.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// A deleted child reads null; one not in a scene yet is kept for its spawn.
bool fLeftTheScene(const tEntityWeakPtr& link)
{
    return link.fGetEntity() == nullptr;
}
} // namespace

tAudioSource* tUnitAudioLinker::fChildSource(tEntity& entity)
{
    // An audio logic decides the answer even while its source is still null.
    if (tAudioLogic* logic = fLogicCast<tAudioLogic>(entity.fLogic()))
    {
        return logic->fSource().fGetRawPtr();
    }
    return fLogicCast<tAudioSource>(&entity);
}

void tUnitAudioLinker::fAdd(tEntity& child, tLists lists)
{
    for (tChild& listed : mChildren)
    {
        if (listed.mEntity.fGetEntity() == &child)
        {
            const tLists before = listed.mLists;
            listed.mLists.mEvents = listed.mLists.mEvents || lists.mEvents;
            listed.mLists.mParams = listed.mLists.mParams || lists.mParams;
            // A linked source joins the lists it is in now.
            if (listed.mLinked &&
                (before.mEvents != listed.mLists.mEvents || before.mParams != listed.mLists.mParams))
            {
                // The copy keeps the source alive, because fUnlink releases the pointer it is read
                // from.
                const tAudioSourcePtr source = listed.mLinked;
                fUnlink(listed);
                fLink(listed, *source);
            }
            return;
        }
    }
    mChildren.fPushBack(tChild{tEntityWeakPtr(&child), lists, tAudioSourcePtr()});
}

void tUnitAudioLinker::fTick()
{
    // Walking backwards means erasing entry i shifts only entries already visited.
    for (u32 i = mChildren.fCount(); i-- > 0;)
    {
        tChild& child = mChildren[i];
        if (fLeftTheScene(child.mEntity))
        {
            fUnlink(child);
            mChildren.fEraseOrdered(i);
            continue;
        }
        tAudioSource* const source = fChildSource(*child.mEntity.fGetEntity());
        // Also true when both are null, so a child still waiting for its source costs nothing
        // more.
        if (source == child.mLinked.fGetRawPtr())
        {
            continue;
        }
        // The child's source came, or changed.
        fUnlink(child);
        if (source != nullptr)
        {
            fLink(child, *source);
        }
    }
}

u32 tUnitAudioLinker::fLinkedCount() const noexcept
{
    u32 linked = 0;
    for (const tChild& child : mChildren)
    {
        linked += child.mLinked ? 1u : 0u;
    }
    return linked;
}

void tUnitAudioLinker::fLink(tChild& child, tAudioSource& source)
{
    // The unit's own source is never its own child.
    if (!mUnitSource || &source == mUnitSource.fGetRawPtr())
    {
        // mLinked stays null here, so fLinkedCount leaves this child out.
        return;
    }
    const tAudioSourcePtr linked(&source);
    if (child.mLists.mEvents)
    {
        mUnitSource->fAddEventChild(linked);
    }
    if (child.mLists.mParams)
    {
        mUnitSource->fAddParamChild(linked);
    }
    child.mLinked = linked;
}

void tUnitAudioLinker::fUnlink(tChild& child)
{
    if (child.mLinked && mUnitSource)
    {
        // Both lists are asked, whichever of them the child had joined.
        mUnitSource->fRemoveEventChild(child.mLinked.fGetRawPtr());
        mUnitSource->fRemoveParamChild(child.mLinked.fGetRawPtr());
    }
    child.mLinked.fRelease();
}
} // namespace Gav
