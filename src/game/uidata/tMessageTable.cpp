/*
 * Turns the rows of a data table into message objects and exposes their fields to the UI. Loading
 * waits for the resource, takes the file's first table and passes it to the build step, which
 * replaces all earlier messages. Messages are stored by row index, so a search by name asks the
 * table for the row and uses that number in the vector. The table pointer and the vector must
 * therefore always come from the same build.
 */
#include "game/uidata/tMessageTable.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <string>

namespace Gav
{
namespace
{
// An empty key skips the look-up and gives an empty text, as for a message without a second line.
Ekr::tLocalizedString fLocalise(const Ekr::tStringPtr& key)
{
    return key.fEmpty() ? Ekr::tLocalizedString() : Ekr::tLocMgr::fInstance().fLocString(key);
}

std::string fText(const Ekr::tStringPtr& text)
{
    return std::string(text.fView());
}
} // namespace

// Both keys are looked up here, once, so the string tables have to be loaded before the messages
// are built. The keys are kept beside the texts because the UI can ask for either.
tMessage::tMessage(const Ekr::tStringPtr& rowName, const Ekr::tStringPtr& audioId,
                   const Ekr::tStringPtr& text1Key, const Ekr::tStringPtr& text2Key, Ekr::s32 type,
                   Ekr::s32 slot, Ekr::s32 transitions, Ekr::f32 throttleTime)
    : mRowName(rowName), mAudioId(audioId), mText1Key(text1Key), mText2Key(text2Key), mType(type),
      mSlot(slot), mTransitions(transitions), mThrottleTime(throttleTime), mText1(fLocalise(text1Key)),
      mText2(fLocalise(text2Key))
{
}

void tMessage::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    using tArgs = Ekr::tFuiFunctionArgs;
    // Each registered function captures this helper by value, because they run after this method
    // has returned and its locals are gone. The instance must be a tMessage.
    const auto message = [](void* instance) -> const tMessage& { return *static_cast<tMessage*>(instance); };
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"rowName", tFunction::tStringFunction([=](void* i, tArgs&)
                                                             { return fText(message(i).mRowName); })})
        .fAddFunction({"text1Key", tFunction::tStringFunction([=](void* i, tArgs&)
                                                              { return fText(message(i).mText1Key); })})
        .fAddFunction({"text2Key", tFunction::tStringFunction([=](void* i, tArgs&)
                                                              { return fText(message(i).mText2Key); })})
        .fAddFunction({"type", tFunction::tIntFunction([=](void* i, tArgs&) { return message(i).mType; })})
        .fAddFunction({"slot", tFunction::tIntFunction([=](void* i, tArgs&) { return message(i).mSlot; })})
        .fAddFunction({"transitions",
                       tFunction::tIntFunction([=](void* i, tArgs&) { return message(i).mTransitions; })})
        .fAddFunction({"throttleTime",
                       tFunction::tFloatFunction([=](void* i, tArgs&) { return message(i).mThrottleTime; })})
        .fAddFunction(
            {"text1Loc", tFunction::tTextFunction([=](void* i, tArgs&) { return message(i).mText1; })})
        .fAddFunction(
            {"text2Loc", tFunction::tTextFunction([=](void* i, tArgs&) { return message(i).mText2; })})
        .fAddFunction({"audioID", tFunction::tStringFunction([=](void* i, tArgs&)
                                                             { return fText(message(i).mAudioId); })});
}

tMessageTable& tMessageTable::fInstance()
{
    // Created on the first call and never deleted, so no destructor of the table runs at program
    // exit.
    static auto* table = new tMessageTable;
    return *table;
}

void tMessageTable::fLoad(const Ekr::tResourcePtr& resource)
{
    // Kept as a member because mTable is a bare pointer into the file's data and fFind still uses
    // it after loading.
    mResource = resource;
    const Ekr::lip::tDataTable* table = nullptr;
    if (mResource)
    {
        mResource->fBlockUntilLoaded();
        const Ekr::lip::tDataTableFile* const file =
            mResource->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
        // A file that can't be had as a data table file leaves the pointer null, like a missing
        // resource.
        table = file != nullptr ? file->fTable(0) : nullptr;
    }
    // Called with null too, so that a failed load clears the messages of the one before instead of
    // leaving them to be found.
    fBuildMessages(table);
}

// Can also be called directly with a table; that table must then outlive its use here, until the
// next build replaces it. Passing null empties everything.
void tMessageTable::fBuildMessages(const Ekr::lip::tDataTable* table)
{
    mTable = table;
    mMessages.clear();
    if (table == nullptr)
    {
        return;
    }
    const Ekr::s32 rows = static_cast<Ekr::s32>(table->fRowCount());
    mMessages.reserve(static_cast<std::size_t>(rows));
    for (Ekr::s32 row = 0; row < rows; ++row)
    {
        // Columns are read by position, so a change of their order in the table needs the same
        // change here. The row "Wave_Incoming | Play_Wave | Msg_Wave | Msg_Wave_Sub | 1 | 2 | 3 |
        // 2.5" gives audio from column 0, type 1 from column 3 and throttle time 2.5 from column
        // 6; the row name is not a numbered column.
        const Ekr::f32 throttle = table->fReadFloat(row, 6);
        const Ekr::s32 transitions = table->fReadInt(row, 5);
        const Ekr::s32 slot = table->fReadInt(row, 4);
        const Ekr::s32 type = table->fReadInt(row, 3);
        const Ekr::tStringPtr text2 = table->fReadString(row, 2);
        const Ekr::tStringPtr text1 = table->fReadString(row, 1);
        const Ekr::tStringPtr audio = table->fReadString(row, 0);
        // One message is added for every row, even one with empty cells, which keeps vector index
        // and row index equal. The string arguments share one type, so swapping two of them would
        // still compile.
        mMessages.emplace_back(new tMessage(table->fRowName(static_cast<Ekr::u32>(row)), audio, text1, text2,
                                            type, slot, transitions, throttle));
    }
}

tMessage* tMessageTable::fFind(const Ekr::tStringPtr& rowName) const
{
    if (mTable == nullptr)
    {
        return nullptr;
    }
    // The name is resolved by the table itself; a negative row means it has no such name.
    const Ekr::s32 row = mTable->fRowIndex(rowName);
    // The raw pointer holds no reference. The next build drops the table's own references, so a
    // caller shouldn't keep the result across one.
    return row >= 0 && static_cast<std::size_t>(row) < mMessages.size()
               ? mMessages[static_cast<std::size_t>(row)].fGetRawPtr()
               : nullptr;
}
} // namespace Gav
