#pragma once

// The vertex format of a GPU vertex buffer: the elements of a tVertexFormat and a counted
// handle of the shared input-element description of those elements (null until acquired).

#include "engine/gfx/formats/tCachedFormat.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"

namespace Ekr::Gfx
{
class tVertexFormatVRam
{
public:
    tVertexFormatVRam() noexcept = default;
    // A copy of the elements, no handle.
    explicit tVertexFormatVRam(const tVertexFormat& format) : mFormat(format) {}
    tVertexFormatVRam(const tVertexFormatVRam&) = delete;
    tVertexFormatVRam& operator=(const tVertexFormatVRam&) = delete;
    ~tVertexFormatVRam() { fReleaseHandle(); }

    // A copy of the elements with their handle.
    void fSetFormat(const tVertexFormat& format);
    // A copy of the elements; the old handle is released, no new one acquired.
    void fCopyFormat(const tVertexFormat& format);
    // Assigning a format to itself does nothing.
    void fAssign(const tVertexFormat& format);
    tCachedFormat* fAcquireHandle();
    void fReleaseHandle() noexcept;
    // Releases the handle and empties the elements.
    void fReset();

    const tVertexFormat& fFormat() const noexcept { return mFormat; }
    tCachedFormat* fHandle() const noexcept { return mHandle; }

private:
    tVertexFormat mFormat;
    tCachedFormat* mHandle = nullptr;
};
} // namespace Ekr::Gfx
