#pragma once

// What the co-op lobby screen shows of the level the game lobby is about to play: its name, its
// preview picture, the icons of its two decorations and of the medal reached. The service (the
// UI's named instance "multiplayerCoopService" while it lives) hands the screen its snapshot,
// made empty on first use and rebuilt from the game lobby's level record on each refresh. A
// snapshot handed to the screen before a rebuild is not used after it.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

#include <memory>

namespace Gav
{
struct tLevelData;
class tLevelTable;
class tDecorationTable;

struct tMultiplayerCoopData
{
    static constexpr const char* cDataStoreName = "class Gav::tMultiplayerCoopData";

    Ekr::tLocalizedString mLevelName;
    Ekr::tFilePathPtr mBackgroundPath{""};
    Ekr::tFilePathPtr mDecoration1IconPath{""};
    Ekr::tFilePathPtr mDecoration2IconPath{""};
    Ekr::tFilePathPtr mMedalIconPath{""};
};

class tMultiplayerCoopService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tMultiplayerCoopService";
    static constexpr const char* cInstanceName = "multiplayerCoopService";

    // Publishes itself as the named instance, replacing an earlier holder of the name.
    tMultiplayerCoopService();
    // Withdraws the named instance while it is still this one.
    ~tMultiplayerCoopService();
    tMultiplayerCoopService(const tMultiplayerCoopService&) = delete;
    tMultiplayerCoopService& operator=(const tMultiplayerCoopService&) = delete;

    // "fMultiplayerCoopData": the snapshot, made (empty) when there is none.
    tMultiplayerCoopData& fData();

    // The icon of a medal value; empty from 5 on (and for negative values).
    static Ekr::tFilePathPtr fMedalIconPath(Ekr::s32 medal);
    // A fresh snapshot of the level: its name and preview from its row of the view, the earned
    // or unearned icon of each decoration the row names, the medal's icon. Without a view the
    // level's fields stay empty.
    static std::unique_ptr<tMultiplayerCoopData> fBuildData(const tLevelData& level, tLevelTable* levels,
                                                             tDecorationTable* decorations);
    // The co-op data changed: with the front-end movie loaded, the snapshot is rebuilt from the
    // game lobby's level and the movie told ("MultiplayerCoopController.fRefresh"), 1; else 0
    // and the snapshot stays.
    Ekr::s32 fRefresh();

    // The UI classes: the service's "fMultiplayerCoopData", and the snapshot's "fLevelName",
    // "fBackgroundPath", "fDecoration1IconPath", "fDecoration2IconPath", "fMedalIconPath".
    static void fExportServiceFuiInterface();
    static void fExportDataFuiInterface();

private:
    std::unique_ptr<tMultiplayerCoopData> mData;
};
} // namespace Gav
