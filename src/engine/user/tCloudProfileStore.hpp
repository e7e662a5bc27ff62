#pragma once

// The user's saved profile as Steam keeps it: one remote-storage file, "profile", holding the
// profile's bytes followed by a check byte, the exclusive-or of all of them. One read or write
// at a time.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

#include <vector>

namespace Ekr
{
class tCloudProfileStore : public tThreadSafeRefCounter
{
public:
    static constexpr const char* cFileName = "profile";

    // The stored profile without its check byte; false (the buffer untouched) when there is
    // no file or it is empty, and false when the file reads short or its check byte does not
    // match (the buffer then holds what was read).
    bool fRead(std::vector<u8>& buffer);
    // Stores the bytes and their check byte; the storage's answer.
    bool fWrite(const u8* bytes, u32 length);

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
