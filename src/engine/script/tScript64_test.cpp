/*
 * Checks how script carries 64-bit values, which travel as boxed instances of the class bound
 * under "Script64". The fixture exports that class after the base set-up, and the tests then
 * follow its binding, a value's trip from native code through script and back, and the freeing of
 * a box. A VM reset drops the class, so a test that resets must export it again before using it.
 */
#include "engine/script/tScript64.hpp"

#include "engine/base/memory/tGlobalHeap.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
class Script64 : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        tScript64::fExportScriptInterface(fVm());
    }

    // The class object bound under "Script64".
    Sq::Class* fBoundClass()
    {
        // The pointer is borrowed and goes stale when the VM is reset.
        const tScriptObject slot = fVm().fRootTable().fGetSlot("Script64");
        return slot.fGetObject()._type == OT_CLASS ? slot.fGetObject()._unVal.pClass : nullptr;
    }
};

u64 fEcho64(u64 value)
{
    return value;
}

TEST_F(Script64, RegisteringAgainBindsTheSameClass)
{
    Sq::Class* const first = fBoundClass();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, fScriptClassData<tScript64>().mClass._unVal.pClass);
    tScript64::fExportScriptInterface(fVm());
    EXPECT_EQ(fBoundClass(), first);

    // A new VM makes a class of its own.
    fVm().fReset();
    EXPECT_FALSE(fScriptClassData<tScript64>().fIsMade());
    tScript64::fExportScriptInterface(fVm());
    // Only null is ruled out here: the first class is gone, and the new one may even be allocated
    // at its address.
    EXPECT_NE(fBoundClass(), nullptr);
    EXPECT_TRUE(fScriptClassData<tScript64>().fIsMade());
}

TEST_F(Script64, ValuesCrossScriptWhole)
{
    fVm().fRootTable().fFunc("Echo64", &fEcho64);
    // Handed to script and back, twice over: both halves stay where they were.
    fPushScript64(fSq(), 0x0123456789ABCDEFull);
    const tScriptObject boxed(fSq(), SQInteger{-1});
    sq_pop(fSq(), 1);
    // Twice stores the value in a slot and reads it back, so the value must survive storage as
    // well as argument passing.
    ASSERT_TRUE(fRun("function Twice(v) { kept <- v; return Echo64(Echo64(kept)); }"));
    u64 back = 0;
    ASSERT_TRUE(tScriptFunction(fVm().fRootTable(), "Twice").fEvaluate(back, boxed));
    EXPECT_EQ(back >> 32, 0x01234567ull);
    EXPECT_EQ(back & 0xFFFFFFFFull, 0x89ABCDEFull);

    // A box that script makes holds zeroed bytes; anything else reads as 0.
    EXPECT_EQ(fEval<u64>("Echo64(Script64())"), 0ull);
    EXPECT_EQ(fEval<u64>("Echo64(7)"), 0ull);
}

TEST_F(Script64, TheLastReleaseGivesTheBytesBackToTheGlobalHeap)
{
    auto& heap = static_cast<tGlobalHeap&>(*tHeap::fInstance());
    const auto live = [&heap]
    {
        s32 blocks = 0;
        for (u32 pool = 0; pool < tPoolBasedHeap::cPoolCount; ++pool)
        {
            blocks += heap.fLiveCount(pool);
        }
        return blocks;
    };
    const s32 before = live();
    fPushScript64(fSq(), 5);
    tScriptObject held(fSq(), SQInteger{-1});
    sq_pop(fSq(), 1);
    void* const box = held.fGetInstance();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(live(), before + 1);
    EXPECT_GE(heap.fGetAllocSize(box), sizeof(u64));
    // The stack's reference was popped above, so this one is the last.
    held.fRelease();
    EXPECT_EQ(live(), before);
}
} // namespace
} // namespace Ekr
