// Material files on the recording back end: placing a compiled family and the refusals of
// corrupt and fuzzed copies, the choice of shaders by feature values, the pass cache, dropping
// the byte code, and committing constants for a compute pass.

#include "engine/gfx/materials/tMaterialFile.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
using lip::tLoadResult;

// A pass of features given as (vertex list, vertex shader, pixel list, pixel shader, min, max).
std::vector<u8> fPassImage(std::initializer_list<std::array<u8, 6>> features)
{
    // The source declares one vertex shader and one pass. Selection is plain arithmetic on the
    // feature offsets, so the choices expected from it may name lists and shaders this file does
    // not have.
    std::string source = "list\nshader vertex quad.vs\npass\n";
    for (const auto& f : features)
    {
        source += "feature";
        for (const u8 value : f)
        {
            // The six numbers go out in the order of the array: the four steps first, then the
            // range's bottom and top.
            source += " " + std::to_string(value);
        }
        source += "\n";
    }
    return fCompileTestMaterial(source);
}

TEST(MaterialFileChoice, FeatureValuesStepTheChoices)
{
    // The first feature steps the vertex shader by 1 and the pixel shader by 2 over 0 to 3; the
    // second steps only the vertex list, over 0 to 1.
    const tPlacedMaterialFile file(fPassImage({{0, 1, 0, 2, 0, 3}, {1, 0, 0, 0, 0, 1}}));
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    const lip::tMaterialFilePass& pass = file.fFile().mPasses[0];
    struct tCase
    {
        std::vector<u8> mValues;
        bool mChosen;
        u8 mVertexList, mVertexShader, mPixelList, mPixelShader;
    };
    // For {1, 1} the vertex list is 1*0 + 1*1 = 1, the vertex shader 1*1 + 1*0 = 1 and the pixel
    // shader 1*2 + 1*0 = 2. For {9, 0} the 9 is clamped to 3, which gives vertex shader 3 and
    // pixel shader 3*2 = 6.
    const tCase cases[] = {
        {{1, 1}, true, 1, 1, 0, 2},
        // Above the range counts as its top; one value leaves the second feature out.
        {{9, 0}, true, 0, 3, 0, 6},
        {{2}, true, 0, 2, 0, 4},
        {{}, true, 0, 0, 0, 0},
        // More values than features choose nothing.
        {{1, 1, 1}, false, 0, 0, 0, 0},
    };
    for (const tCase& c : cases)
    {
        tShaderChoice vertex, pixel;
        // For the empty case data() may be null, so with a count of 0 the values must not be read.
        // The choices are checked after a refusal too, as they must then be (0, 0).
        EXPECT_EQ(fSelectShaders(pass, c.mValues.data(), static_cast<u32>(c.mValues.size()), vertex, pixel),
                  c.mChosen);
        EXPECT_EQ(vertex.mList, c.mVertexList);
        EXPECT_EQ(vertex.mShader, c.mVertexShader);
        EXPECT_EQ(pixel.mList, c.mPixelList);
        EXPECT_EQ(pixel.mShader, c.mPixelShader);
    }

    // A value below the range counts as its bottom; the arithmetic stays in 8 bits.
    const tPlacedMaterialFile wrapping(fPassImage({{200, 0, 0, 0, 2, 5}}));
    ASSERT_EQ(wrapping.fResult(), tLoadResult::cOk);
    tShaderChoice vertex, pixel;
    const u8 zero = 0;
    // The value 0 is raised to the bottom of the range, 2, and 2 * 200 = 400 keeps only its low 8
    // bits: 144.
    ASSERT_TRUE(fSelectShaders(wrapping.fFile().mPasses[0], &zero, 1, vertex, pixel));
    EXPECT_EQ(vertex.mList, static_cast<u8>(400 % 256));
}

using MaterialFiles = tRecordingDeviceTest;

TEST_F(MaterialFiles, PassesAreCachedByTheirFourIndices)
{
    const tPlacedMaterialFile file(fCompileTestMaterial(cTestFamily));
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(file.fFile());

    // The two requests hold the same numbers with the vertex and pixel choices swapped, so a cache
    // key that ignored the order or the role of an index would give one pass for both.
    tShaderPass* const a = runtime.fShaderPass({1, 0}, {0, 1});
    tShaderPass* const b = runtime.fShaderPass({0, 1}, {1, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Asking again with the same four indices must find the first pass; the count staying at 2
    // shows that nothing was built for the repeat.
    EXPECT_EQ(runtime.fShaderPass({1, 0}, {0, 1}), a);
    EXPECT_EQ(runtime.fPassCount(), 2u);
    // The shared glue of a vertex shader reading "gRenderTargetDims" and of a pixel shader
    // with its material vector: one each.
    const tShaderPass* const drawn = runtime.fShaderPass({0, 0}, {1, 2});
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->fSharedGlue().size(), 2u);
    // The order counts: the vertex shader's shared glue comes before the pixel shader's.
    EXPECT_EQ(drawn->fSharedGlue()[0]->fClassId(), 0x4FC4A097u);
    EXPECT_EQ(drawn->fSharedGlue()[1]->fClassId(), tPsGlueMaterialVector::cId);
    EXPECT_TRUE(drawn->fInstanceGlue().empty());
    EXPECT_NE(drawn->fVertexShader(), nullptr);
    EXPECT_NE(drawn->fMapping(), nullptr);

    // A choice outside the lists binds no pass.
    EXPECT_EQ(runtime.fShaderPass({0, 2}, {1, 0}), nullptr);
    EXPECT_EQ(runtime.fShaderPass({7, 0}, {1, 0}), nullptr);
    EXPECT_EQ(runtime.fSingleShaderPass({2, 1}), nullptr);
}

TEST_F(MaterialFiles, AShaderOfAnotherTypeGetsNoDeviceObject)
{
    std::vector<u8> bytes = fCompileTestMaterial(cTestFamily);
    u32 shader = 0;
    {
        // The pointers in the lists are usable only after placing, so the record's offset is read
        // from a placed copy and then used to patch the unplaced bytes.
        const tPlacedMaterialFile file(bytes);
        ASSERT_EQ(file.fResult(), tLoadResult::cOk);
        shader =
            static_cast<u32>(reinterpret_cast<const u8*>(&file.fFile().mShaderLists[0][0]) - file.fData());
    }
    const u32 type = 3;
    std::memcpy(bytes.data() + shader + offsetof(lip::tMaterialFileShader, mType), &type, 4);
    const tPlacedMaterialFile file(bytes);
    // Placing accepts the changed type; only the building of device objects reacts to it.
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    const tShaderPass* const pass = fMaterialFileRuntime(file.fFile())->fShaderPass({0, 0}, {1, 0});
    // The pass is still made. Its vertex half has neither shader nor input mapping, and the pixel
    // half is not affected.
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->fVertexShader(), nullptr);
    EXPECT_EQ(pass->fMapping(), nullptr);
    EXPECT_NE(pass->fPixelShader(), nullptr);
}

TEST_F(MaterialFiles, ComputePassesCommitToTheComputeStageOnly)
{
    const tPlacedMaterialFile file(fCompileTestMaterial(cTestFamily));
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(file.fFile());
    tShaderPass* const compute = runtime.fSingleShaderPass({2, 0});
    ASSERT_NE(compute, nullptr);
    EXPECT_EQ(compute->fVertexShader(), nullptr);
    EXPECT_EQ(compute->fPixelShader(), nullptr);
    EXPECT_EQ(compute->fMapping(), nullptr);
    ASSERT_NE(compute->fComputeShader(), nullptr) << "the recording device has compute shaders";
    ASSERT_EQ(compute->fSharedGlue().size(), 1u);

    // The commit is given only the block, so the stage it binds to has to come from the pass bound
    // on the device.
    mDevice->fSetBoundPass(compute);
    // Building the run time and binding the pass may record calls of their own, so the record is
    // emptied to leave just those of the commit.
    Platform::D3d11::fClearRecordedCalls();
    fCommitConstantBuffers(runtime.fConstants(0));
    EXPECT_EQ(fCalls("immediate.CSSetConstantBuffers").size(), 1u);
    EXPECT_TRUE(fCalls("immediate.VSSetConstantBuffers").empty());
    EXPECT_TRUE(fCalls("immediate.PSSetConstantBuffers").empty());
    // The pass belongs to the cache of this file's run time, so the device lets go of it before
    // the file leaves scope.
    mDevice->fSetBoundPass(nullptr);
}

TEST_F(MaterialFiles, ThreeBuffersWithAnEmptySecondBindThreeAndSendTwo)
{
    // Buffers 0 and 2 hold constants, buffer 1 none.
    const tPlacedMaterialFile file(fCompileTestMaterial("constant cFar 2 float4 0x7E570002\n"
                                                        "list\nshader pixel colour.ps uses gTime cFar\n"));
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    tMaterialConstantBlock& block = fMaterialFileRuntime(file.fFile())->fConstants(0);
    // The count reaches up to the highest buffer in use: buffer 2 makes it 3, with the unused
    // buffer 1 counted in.
    ASSERT_EQ(block.fBufferCount(), 3u);
    EXPECT_EQ(block.fBuffer(1).mSize, 0u);
    Platform::D3d11::fClearRecordedCalls();
    fCommitConstantBuffers(block);
    // No constant has been set, yet both filled buffers are sent: a new block starts out dirty.
    // The empty buffer has nothing to map.
    EXPECT_EQ(fCalls("immediate.Map").size(), 2u);
    // One call binds all three slots from slot 0. The null in the middle keeps buffer 2 in slot 2,
    // where the shader expects it.
    EXPECT_EQ(fCalls("immediate.PSSetConstantBuffers"),
              std::vector<std::string>{"immediate.PSSetConstantBuffers 0 set,null,set"});
}

TEST_F(MaterialFiles, DroppedByteCodeLeavesGlueAndConstantsInPlace)
{
    const tPlacedMaterialFile file(fCompileTestMaterial(std::string("discard-byte-code\n") + cTestFamily));
    ASSERT_EQ(file.fResult(), tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    const lip::tMaterialFile& stored = file.fFile();
    const u64 kept = fMaterialFileKeptSize(stored, file.fSize());
    ASSERT_EQ(kept, stored.mHeaderSize);
    // There must be a tail to overwrite, or the rest of the test would prove nothing.
    ASSERT_LT(kept, file.fSize());
    std::vector<const lip::tMaterialGlue*> glue;
    for (const lip::tShaderList& list : stored.mShaderLists)
    {
        for (const lip::tMaterialFileShader& shader : list)
        {
            for (const auto& entry : shader.mGlueShared)
            {
                // The addresses are noted before the tail is overwritten, in the same walk order
                // as the second loop, so a running index is enough to compare them.
                glue.push_back(entry.get());
            }
        }
    }
    // Whatever the dropped tail holds now, nothing reads it.
    std::memset(file.fData() + kept, 0xCD, file.fSize() - kept);
    u32 at = 0;
    for (const lip::tShaderList& list : stored.mShaderLists)
    {
        for (const lip::tMaterialFileShader& shader : list)
        {
            for (const auto& entry : shader.mGlueShared)
            {
                EXPECT_EQ(entry.get(), glue[at++]);
                EXPECT_EQ(entry.get()->mClassId != 0, true);
            }
        }
    }
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(stored);
    const tShaderConstantRequirements& requirements = runtime.fRequirements();
    for (const lip::tShaderConstantRequirementsEntry& entry :
         stored.mShaderConstantRequirements.mConstantEntries)
    {
        // The look-up gives a negative index for a constant it does not know, so 0 or more means
        // found.
        EXPECT_GE(requirements.fFind(tShaderConstant(entry.mConstant)), 0);
    }
    // This pair has not been requested before, so its pass is built now, after the byte code is
    // gone. That works only because the device shaders were made when the run time was built.
    EXPECT_NE(runtime.fShaderPass({0, 0}, {1, 1}), nullptr);
}

// The offsets of what the corrupt copies change, read from a placed copy.
struct tLayout
{
    // All three are byte offsets from the start of the image, so they fit the unplaced bytes as
    // well as the placed copy.
    u32 mShader = 0;
    u32 mEntry = 0;
    u32 mGlue = 0;
};

tLayout fLayout(const std::vector<u8>& bytes)
{
    const tPlacedMaterialFile file(bytes);
    // This is EXPECT rather than ASSERT because the fatal form returns without a value, which a
    // function returning tLayout cannot do.
    EXPECT_EQ(file.fResult(), tLoadResult::cOk);
    const auto offset = [&](const void* at)
    { return static_cast<u32>(static_cast<const u8*>(at) - file.fData()); };
    tLayout layout;
    const lip::tMaterialFileShader& shader = file.fFile().mShaderLists[1][0];
    layout.mShader = offset(&shader);
    layout.mGlue = offset(shader.mGlueShared[0].get());
    // The first value constant of buffer 1 ("cColour").
    for (const auto& entry : file.fFile().mShaderConstantRequirements.mConstantEntries)
    {
        if (entry.mConstant.mCategory == 1)
        {
            layout.mEntry = offset(&entry);
            break;
        }
    }
    return layout;
}

TEST(MaterialFileRefusals, CorruptCopiesAreRefused)
{
    const std::vector<u8> written = fCompileTestMaterial(cTestFamily);
    ASSERT_FALSE(written.empty());
    const tLayout layout = fLayout(written);
    const u32 size = static_cast<u32>(written.size());
    const u32 header = offsetof(lip::tMaterialFile, mHeaderSize);
    // The header size is copied out of the raw bytes, since the vector is not a placed file and
    // need not be aligned for one.
    const u32 stored = [&]
    {
        u32 h;
        std::memcpy(&h, written.data() + header, 4);
        return h;
    }();
    struct tCase
    {
        const char* mWhat;
        std::vector<std::pair<u32, u32>> mWords;
        tLoadResult mResult;
    };
    // In a shader record, offset 20 holds where the byte code starts in the image and offset 24
    // its length. A start of size - 4 leaves 4 bytes, too few for the unchanged length, and a
    // length of 0x7FFFFFFF overruns the image even from a valid start. The case with two words
    // puts the start at 0, inside the image, so it is refused only because the file also asks to
    // drop its byte code.
    const tCase cases[] = {
        {"a header inside the root", {{header, 64}}, tLoadResult::cBadContents},
        {"a header past the image", {{header, size + 16}}, tLoadResult::cBadContents},
        {"records past the header", {{header, 232}}, tLoadResult::cOutOfBounds},
        {"byte code past the image", {{layout.mShader + 20, size - 4}}, tLoadResult::cOutOfBounds},
        {"byte code of a length past the image",
         {{layout.mShader + 24, 0x7FFFFFFFu}},
         tLoadResult::cOutOfBounds},
        {"byte code inside the header of a file that drops it",
         {{offsetof(lip::tMaterialFile, mDiscardShaderBuffers), 1}, {layout.mShader + 20, 0}},
         tLoadResult::cOutOfBounds},
        {"a constant in buffer 7", {{layout.mEntry + 8, 0x0707u}}, tLoadResult::cBadContents},
        {"glue of an unknown class", {{layout.mGlue, 0x12345678u}}, tLoadResult::cBadClassId},
        {"a glue record's slot holding a value", {{layout.mGlue + 4, 1}}, tLoadResult::cNonZeroSlot},
    };
    // The case that writes 232 as the header size must really shrink the header; with a stored
    // size of 232 or less it would not cut any record off.
    ASSERT_GT(stored, 232u);
    for (const tCase& c : cases)
    {
        // Each case patches a fresh copy, so damage does not carry over from one to the next.
        std::vector<u8> bytes = written;
        for (const auto& [at, word] : c.mWords)
        {
            std::memcpy(bytes.data() + at, &word, 4);
        }
        const tPlacedMaterialFile file(bytes);
        EXPECT_EQ(file.fResult(), c.mResult) << c.mWhat;
    }
}

TEST_F(MaterialFiles, FuzzedCopiesPlaceOrAreRefusedCleanly)
{
    const std::vector<u8> written = fCompileTestMaterial(cTestFamily);
    ASSERT_FALSE(written.empty());
    // Counted before the first copy is placed, as the level to return to at the end.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    u32 placed = 0;
    // The seeds are fixed rather than random, so a failure can be repeated from its seed.
    for (u32 seed = 1; seed <= 600; ++seed)
    {
        const tPlacedMaterialFile file(lip::fMutatedCopy(written, seed));
        if (file.fResult() != tLoadResult::cOk)
        {
            // A refusal is a valid outcome. What counts is that a copy that does place can be
            // built, used and released.
            continue;
        }
        ++placed;
        ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
        tMaterialFileRuntime& runtime = *fMaterialFileRuntime(file.fFile());
        for (const lip::tMaterialFilePass& pass : file.fFile().mPasses)
        {
            // The casts keep the low 8 bits: seed 600 gives 88 and 44. The values often lie
            // outside a feature's range, which exercises the clamping.
            const u8 values[2] = {static_cast<u8>(seed), static_cast<u8>(seed >> 1)};
            tShaderChoice vertex, pixel;
            // The count is held to the 2 values there are, and to the pass's feature count, since
            // more values than features would be refused before anything is chosen.
            if (fSelectShaders(pass, values, std::min<u32>(2, pass.mFeatures.fCount()), vertex, pixel))
            {
                // The result is ignored because mutated offsets may choose a shader outside the
                // lists, for which null is the right answer.
                runtime.fShaderPass(vertex, pixel);
            }
        }
        runtime.fSingleShaderPass({2, 0});
    }
    // If each copy were refused, the loop would never have reached the run time and the test would
    // pass without testing it.
    EXPECT_GT(placed, 0u);
    // Each file is destroyed at the end of its turn, refused ones included, so a higher count here
    // means that some path leaked a handle.
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles);
}
} // namespace
} // namespace Ekr::Gfx
