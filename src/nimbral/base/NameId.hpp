#pragma once

// Name ids, the CRC-32 of a name kept with its text, and the process-wide registry of the texts,
// which lives for the process: any thread may register and look up names under its spin lock, and a
// text handed out never dangles.

#include "vorn/base/Types.hpp"

#include <atomic>

namespace nimbral
{
// A 32-bit id computed from a name (its CRC-32) and the name's text as the registry keeps it, so
// that diagnostics can print an id with its name. An absent or empty name has id 0xFFFFFFFF.
class NameId
{
public:
    static constexpr Vorn::U32 NONE = 0xFFFFFFFF;

    NameId() noexcept = default;
    // With intern set the text is copied into the static name pool first (the pool's copy is kept).
    explicit NameId(const char* name, bool caseInsensitive = false, bool intern = true) noexcept;

    // The id with the text the registry holds for it (none when the id is unregistered): the form
    // in which a received id is known.
    static NameId FromId(Vorn::U32 id) noexcept;

    Vorn::U32 GetId() const noexcept { return mId; }
    // The registered text, or null.
    const char* GetText() const noexcept { return mText; }
    bool operator==(const NameId& other) const noexcept { return mId == other.mId; }

private:
    Vorn::U32 mId = NONE;
    const char* mText = nullptr;
};

// Names registered before the registry's map exists, in storage that needs no allocator and lives
// for the process: 1024 entries and 64000 bytes of text.
class StaticNamePool
{
public:
    static constexpr Vorn::U32 MAX_ENTRIES = 1024;
    static constexpr Vorn::U32 TEXT_BYTES = 64000;

    StaticNamePool() noexcept;
    static StaticNamePool& Instance() noexcept;

    const char* Find(Vorn::U32 id) const noexcept;
    // The pool's copy, or null when the entries or the text area are used up.
    const char* Add(Vorn::U32 id, const char* text) noexcept;
    Vorn::U32 Count() const noexcept { return mCount; }
    Vorn::U32 GetId(Vorn::U32 index) const noexcept { return mIds[index]; }
    const char* GetText(Vorn::U32 index) const noexcept { return mTexts[index]; }

private:
    Vorn::U32 mCount = 0;
    Vorn::U32 mUsed = 0;
    Vorn::U32 mIds[MAX_ENTRIES];
    const char* mTexts[MAX_ENTRIES];
    char mTextArea[TEXT_BYTES];
};

// The process-wide map from name id to text, guarded by a spin lock. Before the first Acquire names
// go to the static pool; Acquire moves them into the map. Texts live for the process: Release only
// drops the user count, so a text handed out by a name id never dangles.
namespace NameRegistry
{
// The text registered for the id; registers the given text when there is none (a null text only
// looks up). A static text is kept by pointer, any other is copied.
const char* Register(Vorn::U32 id, const char* text, bool isStatic, bool lock = true) noexcept;
void Acquire() noexcept;
void Release() noexcept;
Vorn::U32 GetUserCount() noexcept;
} // namespace NameRegistry

// Holds the lock word for the scope when enabled: a compare-and-swap from 0 to 1 in a busy loop.
class ScopedSpinLock
{
public:
    ScopedSpinLock(std::atomic<Vorn::U32>& word, bool enabled = true) noexcept;
    ~ScopedSpinLock();
    ScopedSpinLock(const ScopedSpinLock&) = delete;
    ScopedSpinLock& operator=(const ScopedSpinLock&) = delete;

private:
    std::atomic<Vorn::U32>& mWord;
    bool mEnabled;
};
} // namespace nimbral
