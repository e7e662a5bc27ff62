#pragma once

// The localisation manager's sources over a resource depot: the language table of
// "DataTables/Languages.tab", the localisation tables of the language's folder, the font files
// the "res" table names, and the platform's locale and Steam language. The application makes
// one with its depot and installs it in `tLocMgr` for as long as the depot lives. While it is
// the manager's sources, the depot's reload notification makes the manager load its string
// tables again. Main thread only.

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tLanguageTableView.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace Ekr
{
namespace lip
{
struct tDataTableCellArray;
}
class tLocResourceSources final : public tLocMgr::tSources
{
public:
    // Hands the bytes of a loaded TrueType font to the UI player under a name (face 0).
    using tInstallFont = std::function<void(const tStringPtr& name, const u8* bytes, u32 size)>;

    explicit tLocResourceSources(tResourceDepot& depot);
    ~tLocResourceSources() override;
    tLocResourceSources(const tLocResourceSources&) = delete;
    tLocResourceSources& operator=(const tLocResourceSources&) = delete;

    void fSetInstallFont(tInstallFont install) { mInstallFont = std::move(install); }
    // The loaded font of a slot (null when none).
    const tResourcePtr& fFont(s32 slot) const override { return mFonts[slot]; }
    // Names of the TrueType fonts installed so far, in order.
    const std::vector<tStringPtr>& fInstalledFonts() const noexcept { return mInstalled; }

    void fLoadLanguageTable() override;
    tStringPtr fLanguageIso(s32 row) override;
    tFilePathPtr fLocalizationDirectory(s32 row) override;
    bool fIsWideLanguage(s32 row) override;
    bool fIsAsianLanguage(s32 row) override;
    s32 fLanguageRow(const tStringPtr& rowName) override;
    tStringPtr fSteamLanguageTarget(const tStringPtr& steamName) override;
    bool fTableExists(const tFilePathPtr& compiledPath) override;
    tLocMgr::tStringTablePtr fLoadTable(const tFilePathPtr& compiledPath) override;
    bool fLoadFont(s32 slot, const tStringPtr& name, const tFilePathPtr& path) override;
    void fReleaseFonts() override;
    u32 fUserDefaultLcid() override;
    s32 fUserNationId() override;
    std::string fSteamGameLanguage() override;

private:
    static void fOnDepotReloaded(void* sources, tResourceDepot& depot);
    const lip::tDataTableCellArray* fLanguageCell(tLanguageTableView::eColumn column, s32 row);

    tResourceDepot& mDepot;
    tResourceDepot::tDepotObserver mReloadObserver;
    tResourcePtr mLanguageFile;
    std::unique_ptr<tLanguageTableView> mLanguages;
    std::unique_ptr<tLanguageMapView> mSteamMap;
    tResourcePtr mFonts[FONT_COUNT];
    std::vector<tStringPtr> mInstalled;
    tInstallFont mInstallFont;
};
} // namespace Ekr
