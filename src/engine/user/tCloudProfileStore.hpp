#pragma once

// The user's saved profile as Steam keeps it: one remote-storage file, "profile", holding the
// profile's bytes followed by a check byte, the exclusive-or of all of them. One read or write
// at a time. A stored file that does not load is kept aside under a name of its own before
// anything is saved over it.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tCloudProfileStore : public tThreadSafeRefCounter
{
public:
    static constexpr const char* cFileName = "profile";
    // Profiles are a few kilobytes; a larger file is damaged and is not read into memory.
    static constexpr u32 cMaxFileBytes = 16u << 20;
    // Copies of files kept aside are named "profile.damaged", then "profile.damaged.2" to
    // "profile.damaged.<cAsideNames>".
    static constexpr u32 cAsideNames = 9;

    enum class eRead : s32
    {
        // No file, or an empty one.
        cNone,
        cValid,
        // Read short, too large, or its check byte does not match.
        cDamaged,
    };

    // The stored profile without its check byte. With no file (or an empty one) the buffer is
    // untouched; a damaged file leaves what was read of it (nothing for one too large).
    eRead fReadFile(std::vector<u8>& buffer);
    // True for a valid file, as `fReadFile` reads it.
    bool fRead(std::vector<u8>& buffer) { return fReadFile(buffer) == eRead::cValid; }
    // Stores the bytes and their check byte; the storage's answer.
    bool fWrite(const u8* bytes, u32 length);
    // Copies the stored file, byte for byte, to the first free aside name, which `asideName`
    // receives. False, the file untouched, when there is no file to copy, it is too large,
    // every aside name is taken or the copy cannot be written.
    bool fKeepAside(std::string& asideName);

private:
    tCriticalSection mLock;
};

// Made by each profile save; writes through its store.
class tCloudProfileWriter : public tThreadSafeRefCounter
{
public:
    explicit tCloudProfileWriter(tCloudProfileStore& store) : mStore(&store) {}
    virtual bool fWrite(const u8* bytes, u32 length) { return mStore->fWrite(bytes, length); }

private:
    tRefCounterPtr<tCloudProfileStore> mStore;
};
} // namespace Ekr
