/*
 * Tests descriptors from construction to process exit: their ids, registration, text dump,
 * relocation answer and the class table kept beside them. Three small structs, each embedding or
 * extending the idea of the one before, are described by hand and give the relocation test its
 * cases. The registry and the class table are shared by the whole process, so the tests compare
 * counts with a starting value and take fresh ids instead of expecting an empty state. One check
 * runs outside the test framework, in an exit handler, and reports through the exit status.
 */
#include "engine/rtti/tClassDescriptor.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace Ekr::Rtti
{
namespace
{
// Registered before the entry point: runs after every static destructor, and still finds the
// descriptors registered.
void fCheckDescriptorsAtExit()
{
    if (!fDescriptorRegistry().fContains(&fDescriptorOf<u32>()) || fDescriptorOf<u32>().mSize != 4)
    {
        std::fputs("descriptor gone at exit\n", stderr);
        // _Exit ends the process with status 3 at once. Calling exit again from inside an exit
        // handler would be undefined.
        std::_Exit(3);
    }
}
// The constant exists for its initialiser, which registers the handler during start-up; the value
// itself is not used.
const int cExitCheck = std::atexit(&fCheckDescriptorsAtExit);

TEST(ClassIds, FixedIdsAreDistinctAndRunTimeIdsNeverEqualOne)
{
    constexpr auto count = sizeof(cFixedClasses) / sizeof(cFixedClasses[0]);
    EXPECT_EQ(count, 96u);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Starting at i + 1 compares each pair once: 96 entries make 96 * 95 / 2 = 4560
        // comparisons.
        for (std::size_t j = i + 1; j < count; ++j)
        {
            EXPECT_NE(cFixedClasses[i].mClassId, cFixedClasses[j].mClassId) << cFixedClasses[i].mName;
        }
    }
    EXPECT_NE(FixedId::tHeightFieldMaterial, FixedId::tGroundCoverMaterial);
    EXPECT_EQ(FixedId::tGroundCoverMaterial - FixedId::tHeightFieldMaterial, 1u);

    // Every run-time id handed out so far, and fresh ones, stay clear of the fixed ids.
    fDescriptorRegistry().fForEach(
        [](const tClassDescriptor& descriptor, void*)
        {
            // Descriptors with a fixed id, or with the id 0 of an empty descriptor, are no subject
            // of this check and are passed over.
            if (fIsRunTimeClassId(descriptor.fClassId()))
            {
                EXPECT_EQ(fFindFixedClass(descriptor.fClassId()), nullptr) << descriptor.mName;
            }
        },
        nullptr);
    for (int i = 0; i < 100; ++i)
    {
        const tClassId id = fNewRunTimeClassId();
        EXPECT_TRUE(fIsRunTimeClassId(id));
        EXPECT_EQ(fFindFixedClass(id), nullptr);
    }
}

TEST(BuiltInTypes, SizesNamesAndTheSharedIdOfU8AndByte)
{
    struct tRow
    {
        // Held by reference because a copy would be a new descriptor with its own address, and the
        // registry check below would then be about the copy.
        const tClassDescriptor& mDescriptor;
        const char* mName;
        u32 mSize;
    };
    const tRow rows[] = {
        {fBuiltInTypeVoid(), "void", 0}, {fBuiltInTypeU8(), "u8", 1},   {fBuiltInTypeByte(), "byte", 1},
        {fBuiltInTypeS8(), "s8", 1},     {fBuiltInTypeU16(), "u16", 2}, {fBuiltInTypeS16(), "s16", 2},
        {fBuiltInTypeU32(), "u32", 4},   {fBuiltInTypeS32(), "s32", 4}, {fBuiltInTypeF32(), "f32", 4},
        {fBuiltInTypeU64(), "u64", 8},   {fBuiltInTypeF64(), "f64", 8}};
    for (const tRow& row : rows)
    {
        EXPECT_STREQ(row.mDescriptor.mName, row.mName);
        EXPECT_EQ(row.mDescriptor.mSize, row.mSize) << row.mName;
        EXPECT_EQ(row.mDescriptor.mIsBuiltIn, 1u);
        EXPECT_EQ(row.mDescriptor.mBases, nullptr);
        EXPECT_FALSE(row.mDescriptor.fNeedsRelocation());
        EXPECT_TRUE(fDescriptorRegistry().fContains(&row.mDescriptor)) << row.mName;
    }
    // Two descriptors with one id: the address tells u8 and byte apart, the class id does not.
    // Code that compares ids will take them for the same type.
    EXPECT_NE(&fBuiltInTypeU8(), &fBuiltInTypeByte());
    EXPECT_EQ(fBuiltInTypeU8().fClassId(), fBuiltInTypeByte().fClassId());
    EXPECT_NE(fBuiltInTypeU8().fClassId(), fBuiltInTypeS8().fClassId());
    EXPECT_EQ(&fDescriptorOf<char16_t>(), &fBuiltInTypeU16()) << "lchar is described as u16";
}

TEST(Registry, DescriptorsEnterOnConstructionAndLeaveOnDestruction)
{
    tDescriptorRegistry& registry = fDescriptorRegistry();
    // Descriptors of described types are already registered, so the test counts from here and not
    // from 0.
    const u32 before = registry.fCount();
    {
        const tClassDescriptor empty;
        EXPECT_TRUE(registry.fContains(&empty));
        EXPECT_EQ(empty.mName, nullptr);
        EXPECT_EQ(empty.fClassId(), 0u);
        EXPECT_EQ(empty.mIsBuiltIn, 0u);
        // With no flag set and both lists null, the computation falls through its loops and
        // answers no.
        EXPECT_FALSE(empty.fNeedsRelocation());
        {
            const tClassDescriptor copy(empty);
            EXPECT_TRUE(registry.fContains(&copy));
            EXPECT_EQ(registry.fCount(), before + 2) << "a copy is a descriptor of its own";
        }
        // The inner block has ended, so the copy is gone while the original stays listed.
        // Destroying a copy must not remove the entry it was made from.
        EXPECT_EQ(registry.fCount(), before + 1);
    }
    EXPECT_EQ(registry.fCount(), before);
    // Removing an address that is not there does nothing.
    const auto* gone = reinterpret_cast<const tClassDescriptor*>(&before);
    // The address belongs to a local integer, so no descriptor can be registered there. It serves
    // as a key only and is not read through.
    registry.fRemove(gone);
    EXPECT_EQ(registry.fCount(), before);
}

TEST(Registry, TheDumpListsEachNameOnceAndTheNamelessAsQuestionMarks)
{
    const tClassDescriptor nameless;
    // Has the name and size of u32 at a second address, which gives the dump two descriptors to
    // fold into one entry.
    const tClassDescriptor twin(fBuiltInTypeU32());
    tLogCapture capture;
    const u32 listed = fDumpDescriptors();
    const std::string text = capture.fText();
    EXPECT_NE(text.find("???: size 0"), std::string::npos);
    // The first and the last match coincide only if there is one. The leading line break keeps
    // member lines out, since those are indented; the nameless entry sorts before u32, so a line
    // does precede it.
    EXPECT_EQ(text.find("\nu32: size 4"), text.rfind("\nu32: size 4")) << "u32 is listed once";
    // Strictly fewer, because u32 and its twin are two registered descriptors under one name.
    EXPECT_LT(listed, fDescriptorRegistry().fCount());
}

TEST(Registry, TheDevMenuCommandWritesTheDump)
{
    // The cast gives null both when no variable has that name and when it is of another kind, so
    // the assertion below covers either case.
    auto* command = dynamic_cast<tDevVarCallback*>(tDevMenu::fInstance().fFindVariable("Debug_Rtti_Dump"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mLabel, "Dump RTTI info");
    tLogCapture capture;
    // Given its label, as the menu's press gives it: a command takes the text it is given as its
    // label, and a repeated run in one process finds the label this run leaves.
    command->fSetFromText(command->mLabel);
    EXPECT_NE(capture.fText().find("\nu32: size 4"), std::string::npos);
    EXPECT_EQ(command->mLabel, "Dump RTTI info");
}

// Plain values only, the case that needs no relocation. Two bytes of padding after mB bring it to
// 8 bytes.
struct tPlain
{
    u32 mA;
    u16 mB;
};
struct tHoldsPointer
{
    tPlain mPlain;
    // An ordinary u32 to the compiler, at offset 8. Only the member list written for this struct
    // makes it a slot.
    u32 mHandle;
};
// Has no slot of its own. The nearest one is inside mInner, at 4 + 8 = 12 bytes from the start, so
// finding it takes a recursive look.
struct tEmbedsPointer
{
    u32 mValue;
    tHoldsPointer mInner;
};
} // namespace

// The unnamed namespace is closed around these specialisations because a template may be
// specialised only in a namespace that encloses it. They must also come before the first use that
// would instantiate the general form.
template <>
const tClassDescriptor& tDescribe<tPlain>::fDescriptor()
{
    // No bases: the one zero record ends the list at once. The arrays are static because a
    // descriptor keeps pointers to its lists, not copies.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(tPlain, mA, "u32"), EKR_RTTI_MEMBER(tPlain, mB, "u16"), {}};
    return fBuildClassDescriptor<tPlain>("tPlain", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tHoldsPointer>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mHandle goes through fSlotMember because EKR_RTTI_MEMBER would describe what the compiler
    // sees, a plain u32, and the struct would then need no relocation.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(tHoldsPointer, mPlain, "tPlain"),
        fSlotMember<u8>(offsetof(tHoldsPointer, mHandle), "tPlatformHandle", "mHandle"),
        {}};
    return fBuildClassDescriptor<tHoldsPointer>("tHoldsPointer", tClassIdSource::fRunTime(), 0, cBases,
                                                cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEmbedsPointer>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mInner is listed as one member of type tHoldsPointer; its own members are found through that
    // type's descriptor and are not repeated here.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tEmbedsPointer, mValue, "u32"),
                                                     EKR_RTTI_MEMBER(tEmbedsPointer, mInner, "tHoldsPointer"),
                                                     {}};
    return fBuildClassDescriptor<tEmbedsPointer>("tEmbedsPointer", tClassIdSource::fRunTime(), 0, cBases,
                                                 cMembers);
}

namespace
{
TEST(Descriptors, RelocationIsNeededWhereAPointerOrSlotLiesAnywhere)
{
    EXPECT_FALSE(fDescriptorOf<tPlain>().fNeedsRelocation());
    // mPlain answers no, then the slot mHandle answers yes.
    EXPECT_TRUE(fDescriptorOf<tHoldsPointer>().fNeedsRelocation());
    EXPECT_TRUE(fDescriptorOf<tEmbedsPointer>().fNeedsRelocation()) << "through an embedded member";

    // A platform handle is reported as a pointer to u8 while the walk treats it as a slot.
    const tMemberDescriptor& handle = fDescriptorOf<tHoldsPointer>().mMembers[1];
    EXPECT_EQ(handle.mIsPointer, 1u);
    EXPECT_EQ(handle.mIsBuiltIn, 1u);
    EXPECT_EQ(handle.fType(), &fBuiltInTypeU8());
    // The tMemberDescriptor constructor derives cPointer from a set mIsPointer, so the slot kind
    // has to be given separately. Code that walks records must go by mKind, not by mIsPointer.
    EXPECT_EQ(handle.mKind, tMemberKind::cSlot);
    EXPECT_EQ(fDescriptorOf<tHoldsPointer>().mMembers[2].fType(), nullptr)
        << "the list ends with a zero record";
}

TEST(ClassTable, LookUpsNeverInsertAndSayWhichKindTheyExpect)
{
    // The table has no removal: each run of the test (a repeated run in one process) takes an
    // id of its own that no run has registered yet.
    static tClassId sNextId = 0x7E57AA01;
    // The static counter outlives the run, so a second run in the same process gets 0x7E57AA02.
    const tClassId cNative = sNextId++;
    EXPECT_FALSE(fIsTypeHashRegistered(cNative));
    EXPECT_EQ(fFindRecordClass(cNative), nullptr);
    EXPECT_EQ(fConstructByTypeHash(cNative), nullptr);
    EXPECT_FALSE(fIsTypeHashRegistered(cNative)) << "a look-up inserts nothing";
    EXPECT_FALSE(fIsTypeHashRegistered(0));

    static int sMade = 0;
    // The initialiser above runs once per process, so a repeated run needs this reset for the
    // count of 1 below to hold.
    sMade = 0;
    // The creator captures nothing and reaches sMade because it is static. An assertion, since the
    // next line dereferences the entry found for this id.
    ASSERT_TRUE(fRegisterNativeClass(cNative, {[](u32) -> void* { return &++sMade; }}));
    EXPECT_TRUE(fRegisterNativeClass(cNative, {fFindNativeClass(cNative)->mCreate}))
        << "the same entry again";
    // The creator returns the address of its own counter, so the result shows which function ran
    // and sMade shows how often. Registering and looking up must not call it.
    EXPECT_EQ(fConstructByTypeHash(cNative), &sMade);
    EXPECT_EQ(sMade, 1);
    EXPECT_EQ(fFindRecordClass(cNative), nullptr) << "a native class is no record class";
    EXPECT_EQ(fConstructInPlaceByTypeHash(cNative, &sMade), nullptr);
}
} // namespace
} // namespace Ekr::Rtti
