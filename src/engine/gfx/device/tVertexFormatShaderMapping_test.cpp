/*
 * Checks, through the platform's recorded calls and live-object count, that buffers with the same
 * vertex elements share one layout, made from the mapping's own copy of the code and released with
 * it.
 */
#include "engine/gfx/device/tVertexFormatShaderMapping.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

TEST(VertexFormatShaderMapping, OneLayoutPerSharedFormatMadeOnceFromItsOwnCopyOfTheCode)
{
    D3d::fResetMachine();
    // Taken before the device exists and compared after the inner scope has destroyed mapping,
    // buffers and device, so anything still alive shows as a difference.
    const s32 liveBefore = D3d::fLiveObjectCount();
    {
        tRefCounterPtr<tDevice> device(new tDevice());
        // The shader's code goes away once the mapping exists (material files may discard it).
        auto code = std::make_unique<std::string>("vertex shader code");
        tVertexFormatShaderMapping mapping(code->data(), static_cast<u32>(code->size()));
        code.reset();

        tGeometryBufferVRam a;
        tGeometryBufferVRam b;
        tGeometryBufferVRam other;
        a.fAllocate(*device, VertexFormats::fPositionColor(), 4, 0);
        // Nine vertices against four: the count differs, the elements do not, so both buffers must
        // reach the same layout.
        b.fAllocate(*device, VertexFormats::fPositionColor(), 9, 0);
        other.fAllocate(*device, VertexFormats::fPosition(), 4, 0);
        // Counted after the allocations, so the two calls expected below are the layouts of the
        // two formats; repeated look-ups add none.
        const std::size_t calls = D3d::fRecordedCalls().size();
        tShaderInputLayout* const first = mapping.fInputLayout(*device, a.fFormat());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->fLayout(), nullptr);
        EXPECT_EQ(mapping.fInputLayout(*device, b.fFormat()), first) << "the formats share one cached format";
        EXPECT_EQ(mapping.fInputLayout(*device, a.fFormat()), first);
        EXPECT_NE(mapping.fInputLayout(*device, other.fFormat()), first);
        EXPECT_EQ(D3d::fRecordedCalls().size(), calls + 2) << "one device layout per format";
        EXPECT_EQ(mapping.fLayoutCount(), 2u);
        EXPECT_TRUE(first->fElements().fEquals(VertexFormats::fPositionColor()));
    }
    EXPECT_EQ(D3d::fLiveObjectCount(), liveBefore) << "every layout is released with the mapping";
    D3d::fResetMachine();
}
} // namespace
} // namespace Ekr::Gfx
