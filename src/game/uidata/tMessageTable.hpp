#pragma once

// The HUD's on-screen messages (hints, announcements, warnings): one `tMessage` per row of the
// table "DataTables/Messages.tab", found by the row's name. The HUD movie reads a message through
// the UI class "tMessage". The columns: audio id, text 1 key, text 2 key (strings), type, slot,
// transitions (integers) and throttle time (a number); their meaning is the movie's. A column the
// table lacks reads as empty or 0. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <vector>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tMessage : public Ekr::tRefCounter
{
public:
    static constexpr const char* cDataStoreName = "tMessage";

    // The two texts are localised from their keys now (an empty key gives an empty text).
    tMessage(const Ekr::tStringPtr& rowName, const Ekr::tStringPtr& audioId, const Ekr::tStringPtr& text1Key,
             const Ekr::tStringPtr& text2Key, Ekr::s32 type, Ekr::s32 slot, Ekr::s32 transitions,
             Ekr::f32 throttleTime);

    // "rowName", "text1Key", "text2Key", "type", "slot", "transitions", "throttleTime",
    // "text1Loc", "text2Loc" and "audioID".
    static void fExportFuiInterface();

    Ekr::tStringPtr mRowName;
    Ekr::tStringPtr mAudioId;
    Ekr::tStringPtr mText1Key;
    Ekr::tStringPtr mText2Key;
    Ekr::s32 mType = 0;
    Ekr::s32 mSlot = 0;
    Ekr::s32 mTransitions = 0;
    Ekr::f32 mThrottleTime = 0.0f;
    Ekr::tLocalizedString mText1;
    Ekr::tLocalizedString mText2;
};
using tMessagePtr = Ekr::tRefCounterPtr<tMessage>;

class tMessageTable
{
public:
    static constexpr const char* cPath = "datatables\\messages.tab";

    static tMessageTable& fInstance();

    // Keeps the loaded file (waiting for it), takes its first table and builds the messages; a
    // missing file or table gives none.
    void fLoad(const Ekr::tResourcePtr& resource);
    // The messages of the table, one per row by row index; none without a table.
    void fBuildMessages(const Ekr::lip::tDataTable* table);
    // The message of the row, null when the table has no such row.
    tMessage* fFind(const Ekr::tStringPtr& rowName) const;
    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mMessages.size()); }

private:
    Ekr::tResourcePtr mResource;
    const Ekr::lip::tDataTable* mTable = nullptr;
    std::vector<tMessagePtr> mMessages;
};
} // namespace Gav
