#pragma once

// The game's message table built, for the life of a test, from table source text (its first
// table), and emptied again when the object goes. Needs the content tests' LoadedTable.

#include "LoadedTable.hpp"
#include "game/uidata/tMessageTable.hpp"

#include <string_view>

namespace Gav::Testing
{
// Rows for the messages the game's tests show.
inline constexpr const char* cTestMessages = R"(
[table Messages]
row | AudioId:s | Text1Key:s | Text2Key:s | Type:Int | Slot:Int | Transitions:Int | ThrottleTime:n
MATCH_BEGINS | | Message_MatchBegins | | 0 | 0 | 1 | 0
HERO_RESPAWN | | Message_HeroRespawn | | 1 | 1 | 0 | 1
LARGE_BUILD_SITE_CAPTURED | | Message_LargeBuildSiteCaptured | | 1 | 1 | 0 | 0
LARGE_BUILD_SITE_LOST | | Message_LargeBuildSiteLost | | 1 | 1 | 0 | 0
Wave_Incoming | Play_HUD_WaveIncoming | Message_WaveIncoming | | 1 | 1 | 1 | 3
)";

class tScopedMessageTable
{
public:
    explicit tScopedMessageTable(std::string_view source = cTestMessages) : mFile(source)
    {
        tMessageTable::fInstance().fBuildMessages(mFile.fOk() ? mFile.fFile().fTable(0) : nullptr);
    }
    ~tScopedMessageTable() { tMessageTable::fInstance().fBuildMessages(nullptr); }
    tScopedMessageTable(const tScopedMessageTable&) = delete;
    tScopedMessageTable& operator=(const tScopedMessageTable&) = delete;

    bool fOk() const noexcept { return mFile.fOk(); }
    const std::string& fError() const noexcept { return mFile.fError(); }

private:
    Ekr::Testing::tLoadedTable mFile;
};
} // namespace Gav::Testing
