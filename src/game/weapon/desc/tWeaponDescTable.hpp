#pragma once

// The one owner of the weapon descriptors: binds the weapons table, builds one descriptor per
// row when it loads, and answers look-ups by weapon id. Slot i of the cache belongs to row i;
// a reload refills the existing descriptors in place, so weapons holding them see the new
// values. Loading and look-ups run on the main thread.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tDevVarBool;
}

namespace Gav
{
class tWeaponDescTable
{
public:
    tWeaponDescTable() = default;
    // Breaks the links between rows, so that rows linking each other are freed.
    ~tWeaponDescTable();
    tWeaponDescTable(const tWeaponDescTable&) = delete;
    tWeaponDescTable& operator=(const tWeaponDescTable&) = delete;

    static tWeaponDescTable& fInstance();
    // Makes every look-up re-read its row, so edits of a loaded table take effect at once.
    static Ekr::tDevVarBool& fApplyTableVar();

    // Binds the file, waits for its load, sizes the cache to the rows of its first table and
    // builds every row.
    void fLoad(const Ekr::tResourcePtr& file);
    // Builds from a table that stays loaded while the descriptors are read; null empties the
    // cache.
    void fLoadTable(const Ekr::lip::tDataTable* table);
    // The row's cache slot, building the row when the slot is empty and the build flag is set,
    // and always while the apply-table switch is on; null for an id that names no row.
    Ekr::tRefCounterPtr<tWeaponDesc>* fDescSlot(const Ekr::tStringPtr& weaponId, bool build);
    tWeaponDesc* fDesc(const Ekr::tStringPtr& weaponId, bool build = true);
    // The descriptor of a row by its index (`tWeaponDesc::mRowIndex`, what network records name
    // a weapon by), built when needed; null for an index outside the table.
    tWeaponDesc* fDescAtRow(Ekr::s32 row);
    // The weapons table for readers of columns the descriptors do not keep; null before a load.
    const Ekr::lip::tDataTable* fTable() const noexcept { return mTable; }
    Ekr::u32 fCacheSize() const noexcept { return static_cast<Ekr::u32>(mCache.size()); }
    // Loads the bound file again when it reports a reload; true when it did.
    bool fReload();
    void fForEachFile(const std::function<void(const Ekr::tFilePathPtr&)>& visitor) const;

    // The files of a descriptor's tracers (the tracer rows' textures) and game effects (their
    // scene files) follow its own; they come from the weapon services (tWeaponServices), and
    // without the application's none are visited.

    // Under WeaponStation_PermaResources the row reader hands each file of a descriptor to the
    // weapon services, which add it to the application's resource list without blocking: a
    // scene file (true) or a texture. Nothing for an empty path or while the switch is off.
    static Ekr::tDevVarBool& fPermaResourcesVar();
    void fPreloadFile(const Ekr::tFilePathPtr& path, bool scene) const;
    // The row of a tracer name in the session's tracer table (the weapon services'); -1 for an
    // empty name or one without a row.
    Ekr::s32 fTracerIndex(const Ekr::tStringPtr& name) const;

private:
    Ekr::tRefCounterPtr<tWeaponDesc>* fRowSlot(Ekr::s32 row, bool build);
    void fReadRow(Ekr::s32 row);
    // The tracer textures and the effect files of a descriptor, after its own files.
    void fForEachSourcedFile(const tWeaponDesc& desc,
                             const std::function<void(const Ekr::tFilePathPtr&)>& visitor) const;

    Ekr::tResourcePtr mFile;
    Ekr::u64 mLoadedStamp = 0;
    const Ekr::lip::tDataTable* mTable = nullptr;
    std::vector<Ekr::tRefCounterPtr<tWeaponDesc>> mCache;
    // Rows being read, so that rows linking each other are read once.
    std::vector<bool> mReading;
};
} // namespace Gav
