/*
 * Checks that weak pointers read null after their target is deleted, destroyed or has its list
 * cleared, and that linking from several threads leaves an uninvolved pointer linked.
 */
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
TEST(EntityWeakPtr, ReadsNullOnceItsEntityIsDeleted)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    tRefCounterPtr<tEntity> entity(new tEntity());
    sceneGraph->fRootEntity().fAddChild(entity.fGetRawPtr());
    tEntityWeakPtr first(entity.fGetRawPtr());
    tEntityWeakPtr second(first);
    {
        // Joins the front of the list and leaves it at the end of this scope; the two pointers
        // behind it must stay linked.
        tEntityWeakPtr third(entity.fGetRawPtr());
    }
    tEntityWeakPtr reset(entity.fGetRawPtr());
    EXPECT_EQ(reset.fReset(nullptr), nullptr);
    EXPECT_TRUE(reset.fIsNull());
    EXPECT_EQ(first.fGetEntity(), entity.fGetRawPtr());
    EXPECT_EQ(second.fGet(), entity.fGetRawPtr());

    entity->fDeleteImmediate();
    // The memory lives on (the test holds it), the weak pointers do not.
    EXPECT_TRUE(first.fIsNull());
    EXPECT_TRUE(second.fIsNull());
    // Copying asks fGet, so an unlinked source gives a null copy even though its target word is
    // still set.
    const tEntityWeakPtr copy(first);
    EXPECT_TRUE(copy.fIsNull());
}

TEST(EntityWeakPtr, DestroyingTheTargetUnlinksEveryPointer)
{
    tEntityWeakPtr pointer;
    {
        // The only counted reference: leaving this scope destroys the entity, whose tLogic
        // destructor clears the list.
        tRefCounterPtr<tEntity> entity(new tEntity());
        pointer.fReset(entity.fGetRawPtr());
        EXPECT_FALSE(pointer.fIsNull());
    }
    EXPECT_TRUE(pointer.fIsNull());
    // Detaching an unlinked pointer must not touch the target, which no longer exists here.
    EXPECT_EQ(pointer.fDetach(), nullptr);
}

TEST(EntityWeakPtr, PointersMadeAndDestroyedOnFourThreads)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    tEntityWeakPtr kept(entity.fGetRawPtr());
    std::vector<std::thread> threads;
    for (u32 t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (u32 i = 0; i < 2000; ++i)
                {
                    // Both pointers belong to one thread; what the four threads share is the
                    // entity's list.
                    tEntityWeakPtr a(entity.fGetRawPtr());
                    tEntityWeakPtr b(a);
                    b.fReset(nullptr);
                    a.fReset(entity.fGetRawPtr());
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(kept.fGet(), entity.fGetRawPtr());
    // Empties the list while the entity is still alive, so a null reading comes from the unlinking
    // alone.
    entity->fWeakListClear();
    EXPECT_TRUE(kept.fIsNull());
}
} // namespace
} // namespace Ekr
