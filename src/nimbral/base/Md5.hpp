#pragma once

// MD5 in steps or in one call. A context owns only its running state and is used by one thread at a
// time; the one-shot digest may be called from any thread.

#include "vorn/base/Types.hpp"

namespace nimbral
{
// MD5 (RFC 1321): Init, Update any number of times, Final, then read the digest.
// The engine has an MD5 of its own (engine/web/Digest), kept apart on purpose: Nimbral depends on
// Vorn alone and the engine on neither, so the two share no library that could hold one copy.
class Md5Context
{
public:
    Md5Context() noexcept { Init(); }
    void Init() noexcept;
    // Ignored once finalised.
    void Update(const void* bytes, Vorn::U32 length) noexcept;
    void Final() noexcept;

    bool IsFinal() const noexcept { return mFinal; }
    const Vorn::U8* Digest() const noexcept { return mDigest; }
    // Copies (kind 3, from the library's allocator) the caller frees with FreeMd5Text; before Final
    // both answer the empty text. The hexadecimal form is 32 lower-case digits and a terminator.
    Vorn::U8* GetDigest() const noexcept;
    char* GetHexDigest() const noexcept;

private:
    void Transform(const Vorn::U8* block) noexcept;

    Vorn::U32 mState[4];
    Vorn::U32 mBits[2];
    Vorn::U8 mBuffer[64];
    Vorn::U8 mDigest[16];
    bool mFinal;
};

void FreeMd5Text(void* text) noexcept;

// One-shot digest into 16 bytes; always true.
bool ComputeMd5(const void* bytes, Vorn::U32 length, Vorn::U8 out[16]) noexcept;
} // namespace nimbral
