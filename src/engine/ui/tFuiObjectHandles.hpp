#pragma once

// The objects the UI data store hands to movies, each as a 32-bit handle: the index of its entry
// (plus one) in the low 16 bits and the entry's generation in the high 16, so that no native
// address ever reaches a movie and a handle of an object that is gone resolves to nothing. A
// global instance's handle lasts until the instance is withdrawn; any other lasts until the next
// UI tick, when `fExpireTick` retires it (the same object of the same class keeps one handle
// meanwhile). An object the store is told is gone (`fRetireObject`) loses every handle at once.
// At most 65535 handles live at a time; a request beyond that answers nothing. Main thread only.

#include "engine/base/core/Types.hpp"

#include <unordered_map>
#include <vector>

namespace Ekr
{
class tDataStoreClass;

class tFuiObjectHandles
{
public:
    static constexpr u32 cMaxHandles = 0xFFFF;

    enum eLifetime : u8
    {
        cUntilTick,
        cUntilRetired,
    };

    struct tEntry
    {
        void* mObject = nullptr;
        const tDataStoreClass* mClass = nullptr;
        u16 mGeneration = 1;
        eLifetime mLifetime = cUntilTick;
        bool mLive = false;
    };

    // The handle of the object (0 for a null object, or when every handle is in use).
    u32 fIssue(void* object, const tDataStoreClass* objectClass, eLifetime lifetime);
    // The live entry of a handle, or null for 0, a forged or a stale handle.
    const tEntry* fResolve(u32 handle) const noexcept;
    void fRetire(u32 handle) noexcept;
    void fRetireObject(const void* object) noexcept;
    void fExpireTick() noexcept;
    u32 fLiveCount() const noexcept { return mLive; }

    // The upper word a handle travels with: its top bit widened (0, or 0xFFFFFFFF).
    static u32 fHigh(u32 handle) noexcept { return (handle & 0x80000000u) != 0 ? 0xFFFFFFFFu : 0u; }

private:
    struct tKey
    {
        const void* mObject;
        const tDataStoreClass* mClass;
        bool operator==(const tKey& other) const noexcept = default;
    };
    struct tKeyHash
    {
        std::size_t operator()(const tKey& key) const noexcept;
    };

    void fRetireIndex(u32 index) noexcept;

    std::vector<tEntry> mEntries;
    std::vector<u32> mFree;
    std::vector<u32> mTickEntries;
    std::unordered_map<tKey, u32, tKeyHash> mTickIndex;
    u32 mLive = 0;
};
} // namespace Ekr
