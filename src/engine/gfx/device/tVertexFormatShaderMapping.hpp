#pragma once

// The input layouts of one vertex shader, one per vertex format it is drawn with, made on
// first use and kept while the mapping lives. The mapping keeps its own copy of the shader's
// code (the input signature lives in it), so the shader's code may be discarded once the
// device shader exists. Formats are told apart by the identity of their shared input-element
// description. Any rendering thread may ask; one lock serialises look-up and creation.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/device/tShaderInputLayout.hpp"

#include <mutex>
#include <unordered_map>

namespace Ekr::Gfx
{
class tCachedFormat;

class tVertexFormatShaderMapping
{
public:
    tVertexFormatShaderMapping(const void* code, u32 codeSize);
    tVertexFormatShaderMapping(const tVertexFormatShaderMapping&) = delete;
    tVertexFormatShaderMapping& operator=(const tVertexFormatShaderMapping&) = delete;

    // The layout of the format (whose handle is the key), made on first use; the caller holds
    // no reference of its own (the layout lives as long as the mapping). Null when it cannot
    // be made; the next call tries again.
    tShaderInputLayout* fInputLayout(tDevice& device, const tVertexFormatVRam& format);
    u32 fLayoutCount() const;

private:
    tDynamicArray<u8> mCode;
    mutable std::mutex mLock;
    std::unordered_map<const tCachedFormat*, tRefCounterPtr<tShaderInputLayout>> mLayouts;
};
} // namespace Ekr::Gfx
