#pragma once

// What the co-op lobby screen shows of the level the game lobby is about to play: its name, its
// preview picture, the icons of its two decorations and of the medal reached. The service (the
// UI's named instance "multiplayerCoopService" while it lives) hands the screen its snapshot,
// made empty on first use; filling it from the game lobby's level record comes with the lobby
// records, and the network manager that is to own the service with them.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

#include <memory>

namespace Gav
{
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

    // The UI classes: the service's "fMultiplayerCoopData", and the snapshot's "fLevelName",
    // "fBackgroundPath", "fDecoration1IconPath", "fDecoration2IconPath", "fMedalIconPath".
    static void fExportServiceFuiInterface();
    static void fExportDataFuiInterface();

private:
    std::unique_ptr<tMultiplayerCoopData> mData;
};
} // namespace Gav
