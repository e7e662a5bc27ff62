#pragma once

// A unit's audio children: entities below the unit whose sounds follow the unit's. The audio
// logic of such an entity makes its source only when it spawns, which may come after the unit
// asked for the link, so the linker keeps every child it is given: once the child has a source
// (its audio logic's, or the child itself when it is an audio source) the source joins the unit
// source's event children (what is posted on the unit sounds on it too) and, or, its parameter
// children (the unit's switches and game parameters reach it too). A child that is deleted
// is let go, and its source leaves the unit source's lists with it.
//
// The unit ticks the linker in its act step and in its co-render step; a tick touches only the
// linker and the unit's source, which nothing else changes while the co-render list runs.

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tUnitAudioLinker : public Ekr::tThreadSafeRefCounter
{
public:
    // Which of the unit source's lists a child's source joins.
    struct tLists
    {
        bool mEvents = false;
        bool mParams = false;
    };
    // A child given before the linker was made.
    struct tPending
    {
        Ekr::tEntityWeakPtr mEntity;
        tLists mLists;
    };

    // Links to the unit's source; without one nothing is ever linked.
    explicit tUnitAudioLinker(Ekr::tAudioSourcePtr unitSource) noexcept : mUnitSource(std::move(unitSource))
    {
    }
    ~tUnitAudioLinker() override = default;

    // Keeps the child for linking; a child given again also joins the lists named this time.
    // Main thread.
    void fAdd(Ekr::tEntity& child, tLists lists);
    // Links the children whose sources now exist and lets go of those deleted.
    void fTick();

    // The source the entity sounds through: its audio logic's, or the entity itself when it is
    // an audio source; null while it has none.
    static Ekr::tAudioSource* fChildSource(Ekr::tEntity& entity);

    Ekr::u32 fChildCount() const noexcept { return mChildren.fCount(); }
    // Children whose sources are linked now.
    Ekr::u32 fLinkedCount() const noexcept;

private:
    struct tChild
    {
        Ekr::tEntityWeakPtr mEntity;
        tLists mLists;
        // The source as linked; null until then.
        Ekr::tAudioSourcePtr mLinked;
    };

    void fLink(tChild& child, Ekr::tAudioSource& source);
    void fUnlink(tChild& child);

    Ekr::tAudioSourcePtr mUnitSource;
    Ekr::tGrowableArray<tChild> mChildren;
};
using tUnitAudioLinkerPtr = Ekr::tRefCounterPtr<tUnitAudioLinker>;
} // namespace Gav
