// Constant blocks on the recording back end: the layout from a constant table, the setters'
// bytes and dirty flags, the shared buffer 0 of a context, the upload, and the refusals.

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"

#include "engine/gfx/constants/TransitionConstants.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/scene/render/tDrawable.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
using tType = tShaderConstantType;

// The constants of the tests: a float4 and a float4x4 in buffer 1, a 2D texture, and values of
// buffer 0.
const tShaderConstant cTint(1, tType::fFloat4(), "gTint", 101);
// Sixteen floats, 64 bytes. Placed after gTint in buffer 1, it covers bytes 16 to 79.
const tShaderConstant cXform(1, tType::fFloat4x4(), "gXform", 102);
const tShaderConstant cDiffuse(-1, tType::fTexture2D(), "gDiffuse", 103);
const tShaderConstant cView(0, tType::fFloat4x4(), "gView", 104);
const tShaderConstant cEye(0, tType::fFloat4(), "gEye", 105);
// Four vectors in buffer 2, 64 bytes, so a constant placed after it starts at byte 64.
const tShaderConstant cEdges(2, tType::fFloat4Array4(), "gEdges", 106);

// Builds a table whose entry order is the argument order, and the expected offsets and texture
// slots below rely on that order. Each constant is marked for the pixel stage only. Ids must
// differ, because a repeated id would reuse the first entry.
tShaderConstantRequirements fTable(std::initializer_list<const tShaderConstant*> constants)
{
    tShaderConstantRequirements table;
    for (const tShaderConstant* constant : constants)
    {
        table.fMarkPixel(*constant);
    }
    return table;
}

// Reads the CPU copy of a buffer, not what was uploaded. The offset is in bytes while the count is
// in floats, and nothing checks the range, so the caller must stay within mSize: offset 16 with 16
// floats ends exactly at byte 80 of buffer 1.
std::vector<f32> fFloats(const tMaterialConstantBlock& block, u32 buffer, u32 offset, u32 count)
{
    std::vector<f32> floats(count);
    std::memcpy(floats.data(), block.fBuffer(buffer).mShadow + offset, count * 4);
    return floats;
}

using MaterialConstantBlocks = tRecordingDeviceTest;

TEST_F(MaterialConstantBlocks, LaysOutBuffersAndSlots)
{
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, fTable({&cTint, &cXform, &cDiffuse}), 0);
    ASSERT_EQ(block.fBufferCount(), 2u);
    // 16 bytes of gTint plus 64 of gXform.
    EXPECT_EQ(block.fBuffer(1).mSize, 80u);
    EXPECT_NE(block.fBuffer(1).mBuffer, nullptr);
    // A new buffer starts dirty, so the first upload sends it even if no setter ran.
    EXPECT_EQ(block.fBuffer(1).mDirty, 1u);
    EXPECT_EQ(block.fBuffer(0).mSize, 0u) << "the first block of the context made buffer 0 empty";
    EXPECT_EQ(block.fBuffer(0).mBuffer, nullptr);
    EXPECT_EQ(block.fFindConstant(cTint)->mOffset, 0u);
    EXPECT_EQ(block.fFindConstant(cXform)->mOffset, 16u);
    EXPECT_EQ(block.fFindConstant(cDiffuse)->mKind, tMaterialConstantBlock::cKindTexture);
    // Texture slots are counted apart from buffer offsets: the first texture gets slot 0 although
    // it is third in the table.
    EXPECT_EQ(block.fFindConstant(cDiffuse)->mLocation, 0);
    EXPECT_EQ(block.fFindConstant(cView), nullptr);
    // A single creation is expected: the texture needs no buffer, and the empty buffer 0 has no
    // device object.
    EXPECT_EQ(fCalls("CreateBuffer"),
              std::vector<std::string>{"CreateBuffer 80 usage=2 bind=0x4 cpu=0x10000 stride=0 data=null"});
}

TEST_F(MaterialConstantBlocks, SettersWriteTheirBytesAndDirtyOnlyOnChange)
{
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, fTable({&cTint, &cXform, &cEdges}), 0);
    block.fUpload();
    // The build left the buffer dirty. It has to be clean here, or the next check could not show
    // that the setter raised the flag.
    EXPECT_EQ(block.fBuffer(1).mDirty, 0u);

    block.fSetVector4(cTint, Math::tVec4f(1, 2, 3, 4));
    EXPECT_EQ(block.fBuffer(1).mDirty, 1u);
    // Repeated while the buffer is still dirty; the pending change must still go out with the
    // upload that follows.
    block.fSetVector4(cTint, Math::tVec4f(1, 2, 3, 4));
    block.fUpload();
    EXPECT_EQ(block.fBuffer(1).mDirty, 0u);
    block.fSetVector4(cTint, Math::tVec4f(1, 2, 3, 4));
    EXPECT_EQ(block.fBuffer(1).mDirty, 0u) << "the same bytes after an upload leave it clean";

    block.fSetVector2(cTint, Math::tVec2f(5, 6));
    // A shorter vector fills the whole float4: the missing z becomes 0 and the missing w becomes
    // 1.
    EXPECT_EQ(fFloats(block, 1, 0, 4), (std::vector<f32>{5, 6, 0, 1}));
    block.fSetVector3(cTint, Math::tVec3f(7, 8, 9));
    EXPECT_EQ(fFloats(block, 1, 0, 4), (std::vector<f32>{7, 8, 9, 1}));

    // Elements 2, 3, 4 of the source into elements 0, 1, 2.
    const Math::tVec4f source[6] = {Math::tVec4f(0.0f), Math::tVec4f(1.0f), Math::tVec4f(2.0f),
                                    Math::tVec4f(3.0f), Math::tVec4f(4.0f), Math::tVec4f(5.0f)};
    block.fSetVector4Array(cEdges, source, 2, 3);
    EXPECT_EQ(fFloats(block, 2, 0, 12), (std::vector<f32>{2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}));
    // Element 3 starts at byte 3 * 16 = 48. It was not written, so it still holds the zeros the
    // shadow began with.
    EXPECT_EQ(fFloats(block, 2, 48, 4), (std::vector<f32>{0, 0, 0, 0}));
    // A write never runs past its constant: five elements into float4[4] write four.
    block.fSetVector4Array(cEdges, source, 1, 5);
    // Source elements 1 to 4 land in elements 0 to 3, so the last one holds 4; source element 5 is
    // dropped.
    EXPECT_EQ(fFloats(block, 2, 48, 4), (std::vector<f32>{4, 4, 4, 4}));
    // A 64-byte matrix into a 16-byte constant is cut to its first row, 2 0 0 0. Without the cut,
    // the second row would land in gXform at byte 16.
    block.fSetMatrix4x4(cTint, Math::tMat4f(2.0f));
    EXPECT_EQ(fFloats(block, 1, 0, 4), (std::vector<f32>{2, 0, 0, 0}));
    EXPECT_EQ(fFloats(block, 1, 16, 4), (std::vector<f32>{0, 0, 0, 0})) << "gXform is untouched";

    const Math::tMat4f rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    block.fSetMatrix4x4(cXform, rows);
    EXPECT_EQ(fFloats(block, 1, 16, 16),
              (std::vector<f32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
        << "uploaded as the engine's rows";
    // Must follow the 4x4 write above: the values 13 to 16 expected in the last row are left over
    // from it.
    const Math::tMat3f affine(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    block.fSetMatrix3x4(cXform, affine);
    EXPECT_EQ(fFloats(block, 1, 16, 16),
              (std::vector<f32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
        << "48 bytes: the fourth row stays";

    // A constant the block does not hold, and a setter of the other kind, change nothing.
    block.fUpload();
    block.fSetVector4(cView, Math::tVec4f(9.0f));
    block.fSetVector4(cDiffuse, Math::tVec4f(9.0f));
    // Both flags were cleared by the upload just before, so a raised flag could only come from the
    // two refused setters.
    EXPECT_EQ(block.fBuffer(1).mDirty, 0u);
    EXPECT_EQ(block.fBuffer(2).mDirty, 0u);
}

// The last argument of fBuild is the context. Blocks built with the same one share the memory and
// the device object of buffer 0, while the other buffers belong to each block.
TEST_F(MaterialConstantBlocks, BuffersZeroOfAContextAreShared)
{
    tMaterialConstantBlock first;
    tMaterialConstantBlock second;
    first.fBuild(*mDevice, fTable({&cView, &cEye, &cTint}), 1);
    second.fBuild(*mDevice, fTable({&cView, &cTint}), 1);
    // 64 bytes of gView plus 16 of gEye; the block built first fixes this size for the context.
    EXPECT_EQ(first.fBuffer(0).mSize, 80u);
    EXPECT_EQ(second.fBuffer(0).mShadow, first.fBuffer(0).mShadow);
    EXPECT_EQ(second.fBuffer(0).mBuffer, first.fBuffer(0).mBuffer);
    D3d::tBuffer* const shared = first.fBuffer(0).mBuffer;
    // The test takes a reference of its own so that the pointer can still be examined after both
    // blocks have let go.
    shared->AddRef();

    // Another context has a buffer 0 of its own.
    tMaterialConstantBlock other;
    other.fBuild(*mDevice, fTable({&cEye}), 2);
    EXPECT_NE(other.fBuffer(0).mBuffer, shared);

    first.fRelease();
    EXPECT_EQ(second.fBuffer(0).mBuffer, shared);
    // AddRef returns the new count: the test's earlier reference, the one kept for the second
    // block, and the one just added. The Release on the next line takes the last of these back.
    EXPECT_EQ(shared->AddRef(), 3u) << "the second block keeps it";
    shared->Release();
    second.fRelease();
    // Only the test's reference was left once the second block released, so giving it up brings
    // the count to 0.
    EXPECT_EQ(shared->Release(), 0u) << "the last block freed it";

    // A later block of a larger buffer-0 layout: the constants past the shared size are refused.
    tMaterialConstantBlock small;
    // Context 1 has no buffer 0 any more, so this block makes a new one, sized for gEye alone: 16
    // bytes.
    small.fBuild(*mDevice, fTable({&cEye}), 1);
    tMaterialConstantBlock large;
    large.fBuild(*mDevice, fTable({&cEye, &cView}), 1);
    // Joining does not enlarge the shared buffer. gEye at bytes 0 to 15 fits; gView would need
    // bytes 16 to 79 and is left out.
    EXPECT_EQ(large.fBuffer(0).mSize, 16u);
    EXPECT_NE(large.fFindConstant(cEye), nullptr);
    EXPECT_EQ(large.fFindConstant(cView), nullptr);
    // Exercises a setter on a constant the block did not take; its 64 bytes would not fit the
    // 16-byte buffer.
    large.fSetMatrix4x4(cView, Math::tMat4f(1.0f));
}

TEST_F(MaterialConstantBlocks, LimitsAreRefused)
{
    // Buffer 7, and textures past slot 15.
    tShaderConstantRequirements table;
    table.fMarkPixel(tShaderConstant(7, tType::fFloat4(), "gTooFar", 1));
    for (u32 i = 0; i < 17; ++i)
    {
        // The names repeat but the ids run from 10 to 26, which makes 17 separate entries. Ids 10
        // to 25 take slots 0 to 15, and id 26 finds none left.
        table.fMarkPixel(tShaderConstant(-1, tType::fTexture2D(), "gMap", 10 + i));
    }
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, table, 0);
    // The refused buffer does not raise the count, and textures do not add to it.
    EXPECT_EQ(block.fBufferCount(), 0u);
    // A fresh handle with the same id is enough for the lookup; it need not be the object that was
    // marked.
    EXPECT_EQ(block.fFindConstant(tShaderConstant(7, tType::fFloat4(), "gTooFar", 1)), nullptr);
    EXPECT_NE(block.fFindConstant(tShaderConstant(-1, tType::fTexture2D(), "gMap", 25)), nullptr);
    EXPECT_EQ(block.fFindConstant(tShaderConstant(-1, tType::fTexture2D(), "gMap", 26)), nullptr);
}

TEST_F(MaterialConstantBlocks, UploadsDirtyBuffersAndBindsThemAll)
{
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, fTable({&cEye, &cTint}), 0);
    // Drops the calls made while building, so the lists below show the upload alone.
    D3d::fClearRecordedCalls();
    block.fUpload();
    EXPECT_EQ(fCalls("immediate.Map"),
              (std::vector<std::string>{"immediate.Map 0 4 0", "immediate.Map 0 4 0"}));
    // One call binds both buffers from slot 0. The vertex stage gets them too, although fTable
    // marks the constants for the pixel stage only.
    EXPECT_EQ(fCalls("immediate.VSSetConstantBuffers"),
              std::vector<std::string>{"immediate.VSSetConstantBuffers 0 set,set"});
    EXPECT_EQ(fCalls("immediate.PSSetConstantBuffers"),
              std::vector<std::string>{"immediate.PSSetConstantBuffers 0 set,set"});
    // Clean and sent this frame: nothing; a new frame sends every buffer again.
    D3d::fClearRecordedCalls();
    block.fUpload();
    EXPECT_TRUE(fCalls("immediate.Map").empty());
    // Starting a frame makes the next upload send both buffers, though no setter has touched them
    // since the last one.
    mDevice->fBeginFrame();
    D3d::fClearRecordedCalls();
    block.fUpload();
    EXPECT_EQ(fCalls("immediate.Map").size(), 2u);
    block.fSetVector4(cTint, Math::tVec4f(0.5f));
    block.fUpload();
    D3d::tBuffer* const buffer = block.fBuffer(1).mBuffer;
    f32 sent[4] = {};
    // Reads the device buffer's own storage rather than the shadow, which proves that the bytes
    // arrived. gTint is at offset 0, and its last component is checked.
    std::memcpy(sent, buffer->fStorage(0).data(), 16);
    EXPECT_EQ(sent[3], 0.5f);
}

TEST_F(MaterialConstantBlocks, TexturesBindAtTheirSlots)
{
    const tShaderConstant normals(-1, tType::fTexture2D(), "gNormals", 120);
    tMaterialConstantBlock block;
    // Slots follow the table order among textures: gDiffuse gets 0 and gNormals 1. gTint takes no
    // slot.
    block.fBuild(*mDevice, fTable({&cDiffuse, &normals, &cTint}), 0);
    const tRefCounterPtr<tTexturePlatformHandle> texture =
        fCreateTexture2D(*mDevice, 8, 8, 1, cTextureRoleOther, cTextureFormatB8G8R8A8, false, 1, 0, 0);
    tTextureReference reference;
    reference.fSetPlatformHandle(texture.fGetRawPtr());
    reference.fSetSampler(cFilterPoint, cAddressModeClamp);
    block.fSetSamplerState(normals, reference);
    // The binding is visible at once: texture setters go straight to the context and do not wait
    // for fUpload.
    EXPECT_EQ(fBound().mPixel.mShaderResources[1].fGet(), texture->fView());
    EXPECT_EQ(fBound().mPixel.mSamplers[1]->GetDesc().mFilter, D3d::cFilterMinMagMipPoint);
    EXPECT_EQ(fBound().mPixel.mSamplers[1]->GetDesc().mAddressU, D3d::cAddressClamp);

    // A texture setter on a value constant, and a reference without a texture: no view.
    D3d::fClearRecordedCalls();
    block.fSetSamplerState(cTint, reference);
    EXPECT_TRUE(fCalls("immediate.PSSetSamplers").empty());
    // An empty reference clears the view but still leaves a sampler bound in the slot.
    block.fSetSamplerState(normals, tTextureReference());
    EXPECT_FALSE(fBound().mPixel.mShaderResources[1]);
    EXPECT_TRUE(fBound().mPixel.mSamplers[1]);
    block.fSetTexture(cDiffuse, nullptr);
    EXPECT_FALSE(fBound().mPixel.mShaderResources[0]);
}

// A drawable with two fixed records, whose eight different values make each word traceable in the
// rearranged constant.
class tTwoObjects : public tDrawable
{
public:
    u32 fTransitionObjects(Math::tVec4f* objects, u32 maximum) const override
    {
        const Math::tVec4f records[2] = {Math::tVec4f(1, 2, 3, 4), Math::tVec4f(5, 6, 7, 8)};
        // The caller's array has room for maximum records only, so the count is capped before
        // copying.
        const u32 count = std::min(maximum, 2u);
        std::copy(records, records + count, objects);
        return count;
    }
};

TEST_F(MaterialConstantBlocks, TransitionConstants)
{
    // Follows gEdges in buffer 2, so it sits at byte 64.
    const tShaderConstant defaultId(2, tType::fFloat4(), "gTransitionDefault", 130);
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, fTable({&cEdges, &defaultId}), 0);

    // Objects: vector 0 takes word 2 of each record, then words 3, 0, 1; missing ones are -1 in
    // vector 0 and 0 elsewhere.
    tTwoObjects objects;
    fSetTransitionObjectsConstant(cEdges, block, &objects);
    // Word 2 of the records gives 3 and 7, word 3 gives 4 and 8, word 0 gives 1 and 5, word 1
    // gives 2 and 6. The two absent objects fill the rest of each vector.
    EXPECT_EQ(fFloats(block, 2, 0, 16), (std::vector<f32>{3, 7, -1, -1, 4, 8, 0, 0, 1, 5, 0, 0, 2, 6, 0, 0}));
    // Without a drawable all four objects count as missing, which also overwrites the 3 and 7 of
    // the call before.
    fSetTransitionObjectsConstant(cEdges, block, nullptr);
    EXPECT_EQ(fFloats(block, 2, 0, 4), (std::vector<f32>{-1, -1, -1, -1}));

    const Math::tVec4f colours[5] = {Math::tVec4f(1.0f), Math::tVec4f(2.0f), Math::tVec4f(3.0f),
                                     Math::tVec4f(4.0f), Math::tVec4f(5.0f)};
    fSetGlobalShaderVectors(colours, 5);
    fSetTransitionEdgeColorsConstant(cEdges, block);
    // Byte 48 is element 3, which takes the fourth global vector.
    EXPECT_EQ(fFloats(block, 2, 48, 4), (std::vector<f32>{4, 4, 4, 4}));
    fSetGlobalShaderScalar(7);
    fSetTransitionDefaultIdConstant(defaultId, block);
    // The id is stored as an integer, not converted to a float, so it is read back as a raw word.
    u32 word = 0;
    std::memcpy(&word, block.fBuffer(2).mShadow + 64, 4);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(fFloats(block, 2, 68, 3), (std::vector<f32>{0, 0, 0}));
    const Math::tVec4f zero[4] = {Math::tVec4f(0.0f), Math::tVec4f(0.0f), Math::tVec4f(0.0f),
                                  Math::tVec4f(0.0f)};
    // The vectors and the scalar are global state that outlives the block, so they are zeroed for
    // tests that run later in the same process.
    fSetGlobalShaderVectors(zero, 4);
    fSetGlobalShaderScalar(0);
}
} // namespace
} // namespace Ekr::Gfx
