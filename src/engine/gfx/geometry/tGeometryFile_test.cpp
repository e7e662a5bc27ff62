// Geometry files: device buffers made at load (whole or streamed, ten reads a pass), the
// level-of-detail windows, the statistics line and the checks on hostile files.

#include "engine/gfx/geometry/tGeometryFile.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "geoc/GeometryWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
// `vertexBuffers` buffers of 4 vertices and `lists` index lists of 6 indices (0 to 3); one
// group whose levels hold the given numbers of windows over consecutive lists.
Tools::tGeometrySource fSource(u32 vertexBuffers, u32 lists, const std::vector<u32>& levels)
{
    // Vertex buffer i is filled with the byte i + 1, so a test can tell from one byte which buffer
    // it is looking at: buffer 1 holds 2s, buffer 11 holds 12s.
    Tools::tGeometrySource source;
    for (u32 i = 0; i < vertexBuffers; ++i)
    {
        Tools::tGeometryVertexBuffer& buffer = source.mVertexBuffers.emplace_back();
        buffer.mElements = {tVertexElement(cSemanticPosition, cFormatFloat3)};
        buffer.mNumVerts = 4;
        // Four vertices of one 12-byte float3 position make 48 bytes per buffer. The size and
        // streaming checks below count on that number.
        buffer.mBytes.assign(4 * 12, static_cast<u8>(i + 1));
    }
    for (u32 i = 0; i < lists; ++i)
    {
        source.mIndexLists.push_back(Tools::fTriangleList({0, 1, 2, 2, 1, 3}, 4));
    }
    // With no levels the source gets no group at all, rather than a group without levels.
    if (!levels.empty())
    {
        Tools::tGeometryLodGroup& group = source.mGroups.emplace_back();
        for (const u32 windows : levels)
        {
            group.mLods.emplace_back();
            for (u32 w = 0; w < windows; ++w)
            {
                // Each window is one triangle, and the starts alternate between the two triangles
                // of a six-index list: windows 0 and 2 begin at index 0, window 1 at index 3.
                group.mLods.back().push_back({w % 2 == 0 ? 0u : 3u, 1, 3});
            }
        }
    }
    return source;
}

class GeometryFiles : public tDeviceFileTest<tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        fRegisterGeometryFileClasses();
    }

    // Places the bytes as a file in memory and runs the load hook on them, with no resource behind
    // it. Gives null when the file is refused, which the broken-file cases rely on.
    lip::tGeometryFile* fLoadWhole(const std::vector<u8>& bytes)
    {
        return fPlaceFile<lip::tGeometryFile>(bytes, Rtti::FixedId::tGeometryFile, lip::cGeometryFileVersion,
                                              [this](lip::tGeometryFile& file, u64 size)
                                              {
                                                  if (fOnGeometryFileLoaded(file, nullptr, size))
                                                  {
                                                      return true;
                                                  }
                                                  // The hook may refuse a file after some buffers were
                                                  // made, so a refusal takes the same unload path as a
                                                  // loaded file, and then lets go of the pins. Without
                                                  // this a refused file could leave handles alive and
                                                  // upset the final handle count.
                                                  fOnFileUnloaded(file);
                                                  mPins.fReleaseAll();
                                                  return false;
                                              });
    }
    void fUnloadWhole(lip::tGeometryFile* file)
    {
        // Device buffers go first, because the hook walks the file's own records to find them;
        // only then is the file itself unloaded.
        fOnFileUnloaded(*file);
        fUnloadInPlaceFile(file->base, mPins);
    }
};

TEST_F(GeometryFiles, WholeFilesMakeEveryBufferAndUnloadDropsThem)
{
    lip::tGeometryFile* file = fLoadWhole(Tools::fWriteGeometryFile(fSource(2, 1, {1})));
    ASSERT_NE(file, nullptr);
    std::string line;
    fMemoryStats(*file, line);
    // 2 x 48 vertex bytes and 12 index bytes: 108 / 1024 KB.
    EXPECT_NE(line.find("Vid - 0.11 / 0.11 KB Vtx - 0.09 / 0.09 KB Idx - 0.01 / 0.01 KB"), std::string::npos)
        << line;
    tGeometryBufferVRam* vertices = fVertexBuffer(*file, 1);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->fNumVerts(), 4u);
    EXPECT_EQ(vertices->fStride(), 12u);
    EXPECT_NE(vertices->fPlatformHandle(), nullptr);
    // The single request for buffer 1 above is what raised this count to 1.
    EXPECT_EQ(file->mGeometryPointers[1].base.mRefCount, 1);
    // Two buffers were written, so index 2 is the first one out of range.
    EXPECT_EQ(fVertexBuffer(*file, 2), nullptr);
    const u8* data = fVertexData(*file, 1, mImage.fSize());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 2);
    for (const lip::tIndexListPointer& list : file->mIndexListPointers)
    {
        EXPECT_EQ(list.base.mState, lip::cBufferResident);
    }

    // The two steps of fUnloadWhole are taken apart here, so the records can still be read between
    // them: index 0 is in range, yet gives null once its device buffer is gone.
    fOnFileUnloaded(*file);
    fMemoryStats(*file, line);
    EXPECT_NE(line.find("Vid - 0.00 / "), std::string::npos) << line;
    EXPECT_EQ(fVertexBuffer(*file, 0), nullptr);
    EXPECT_EQ(file->mGeometryPointers[0].base.mState, lip::cBufferNotLoaded);
    fUnloadInPlaceFile(file->base, mPins);
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST_F(GeometryFiles, DetailPicksOneWindowOfAllLevels)
{
    lip::tGeometryFile* file = fLoadWhole(Tools::fWriteGeometryFile(fSource(1, 3, {3, 2, 1})));
    ASSERT_NE(file, nullptr);
    struct tCase
    {
        f32 mDetail;
        u32 mList;
        u32 mFirstIndex;
    };
    // k = floor(5x + 0.5): 0 -> level 0 window 0; 0.5 -> k 3, level 1 window 0; 1 -> k 5, level 2
    // window 0; 0.3 -> k 2, level 0 window 2.
    const tCase cases[] = {{0.f, 0, 0}, {0.5f, 1, 0}, {1.f, 2, 0}, {0.3f, 0, 0}, {0.7f, 1, 3}, {-2.f, 0, 0}};
    // The levels hold 3, 2 and 1 windows, six in sequence, hence the factor 5. For 0.7, 3.5 + 0.5
    // gives k 4; past the three windows of level 0 that is window 1 of level 1, so list 1 from
    // index 3. A detail of -2 lies below the range and still gives the first window.
    for (const tCase& c : cases)
    {
        lip::tIndexWindow window{};
        tIndexBufferVRam* list = fIndexBufferForLod(*file, 0, c.mDetail, window);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list, file->mIndexListPointers[c.mList].mVRamBuffer.mDeviceResource.fGet()) << c.mDetail;
        EXPECT_EQ(window.mFirstIndex, c.mFirstIndex) << c.mDetail;
        EXPECT_EQ(window.mNumFaces, 1);
    }
    lip::tIndexWindow window{};
    EXPECT_EQ(fIndexBufferForLod(*file, 1, 0.f, window), nullptr);
    // The sum runs over windows, not lists: 3 + 2 windows of three 2-byte indices are 30 bytes,
    // more than the 24 bytes of the two lists they lie in. The last level's window is left out.
    EXPECT_EQ(fLodIndexBytes(*file), (3u + 2u) * 2u * 3u);
    fUnloadWhole(file);
}

TEST_F(GeometryFiles, StreamingReadsTenBuffersAPass)
{
    const std::vector<u8> bytes = Tools::fWriteGeometryFile(fSource(12, 3, {1, 1, 1}));
    std::vector<u32> issued;
    bool stampLeft = false;
    bool everHalf = false;
    const tResourcePtr resource = fLoadFile<lip::tGeometryFile>(
        Rtti::FixedId::tGeometryFile, "streamed.geob", bytes,
        [&](const lip::tGeometryFile& file)
        {
            // Counts the buffers whose read has at least been issued. Twelve vertex and three
            // index buffers make 15, so a budget of ten gives one pass of 10 and a second that
            // brings the total to 15.
            u32 count = 0;
            for (const lip::tGeometryPointer& pointer : file.mGeometryPointers)
            {
                count += pointer.base.mState != lip::cBufferNotLoaded ? 1 : 0;
                // Seeing a buffer between issued and resident shows that it was streamed and not
                // made at once from memory.
                everHalf = everHalf || pointer.base.mState == lip::cBufferReadIssued;
            }
            for (const lip::tIndexListPointer& pointer : file.mIndexListPointers)
            {
                count += pointer.base.mState != lip::cBufferNotLoaded ? 1 : 0;
            }
            // Each pass puts the default allocation stamp back, whichever way it ends.
            stampLeft = stampLeft || tAllocStamp::gCurrent.mUserString != nullptr ||
                        std::strcmp(tAllocStamp::gCurrent.mContext, tAllocStamp::fNoContext().mContext) != 0;
            // The state may be looked at several times between passes, so a total is noted only
            // when it differs from the last one.
            if (issued.empty() || issued.back() != count)
            {
                issued.push_back(count);
            }
        },
        [](tResource& resource)
        {
            resource.fLoadWith(
                nullptr, new tExplicitResourceLoader(offsetof(lip::tGeometryFile, mHeaderSize), resource));
        });
    ASSERT_TRUE(resource->fIsLoaded());
    EXPECT_TRUE(everHalf);
    EXPECT_EQ(issued, (std::vector<u32>{10, 15}));
    EXPECT_FALSE(stampLeft);
    const auto* file = resource->fFileAs<lip::tGeometryFile>(Rtti::FixedId::tGeometryFile);
    ASSERT_NE(file, nullptr);
    for (const lip::tIndexListPointer& pointer : file->mIndexListPointers)
    {
        EXPECT_EQ(pointer.base.mState, lip::cBufferResident);
    }
    // The streamed bytes reached the buffer's copy: vertex buffer 11 holds 12s.
    const tGeometryBufferVRam* last = file->mGeometryPointers[11].mVRamBuffer.mDeviceResource.fGet();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->fPermaLockAddress(), nullptr);
    // Byte 47 is the last of the buffer's 48, so the read must have arrived in full.
    EXPECT_EQ(last->fPermaLockAddress()[47], 12);
    resource->fUnload();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST_F(GeometryFiles, BrokenFilesAreRefused)
{
    const std::vector<u8> good = Tools::fWriteGeometryFile(fSource(1, 1, {1}));
    lip::tGeometryFile* loaded = fLoadWhole(good);
    // The good file is loaded once only to learn where its records lie. All offsets have to be
    // taken before the unload below, while the record pointers are still valid.
    ASSERT_NE(loaded, nullptr);
    // Offsets of the records in the good file, read from its relocated copy.
    const auto offsetOf = [&](const void* record)
    { return static_cast<u32>(reinterpret_cast<const u8*>(record) - mImage.fData()); };
    const u32 vertex = offsetOf(&loaded->mGeometryPointers[0]);
    const u32 list = offsetOf(&loaded->mIndexListPointers[0]);
    const u32 group = offsetOf(&loaded->mIndexGroups[0]);
    const u32 window = offsetOf(&loaded->mIndexGroups[0].mLods[0].mWindows[0]);
    const u32 element = offsetOf(&loaded->mGeometryPointers[0].mVRamBuffer.mFormat.base.mVertexElements[0]);
    const u32 indices = loaded->mIndexListPointers[0].base.mBufferOffset;
    fUnloadWhole(loaded);

    struct tCase
    {
        const char* mWhat;
        u64 mOffset;
        u32 mSize;
        u32 mValue;
    };
    const u32 vram = vertex + offsetof(lip::tGeometryPointer, mVRamBuffer);
    const u32 ivram = list + offsetof(lip::tIndexListPointer, mVRamBuffer);
    // Each case changes one field of a good file and leaves the rest intact. Five vertices need 60
    // bytes where 48 exist, seven indices 14 where 12 exist, and a window from index 4 would end
    // at 7 in a list of six. The offset 0xFFFFFFF0 plus 48 wraps to 32 in 32-bit arithmetic, so a
    // check on the wrapped sum would see a small end.
    const tCase cases[] = {
        {"header past the end", offsetof(lip::tGeometryFile, mHeaderSize), 4, 1u << 30},
        {"vertex bytes past the end", vertex + offsetof(lip::tGeometryBufferPointer, mBufferOffset), 4,
         static_cast<u32>(good.size()) - 8},
        {"vertex bytes wrapping", vertex + offsetof(lip::tGeometryBufferPointer, mBufferOffset), 4,
         0xFFFFFFF0u},
        {"vertex bytes in the header", vertex + offsetof(lip::tGeometryBufferPointer, mBufferOffset), 4, 0},
        {"more vertices than bytes", vram + offsetof(lip::tGeometryBufferVRam, mNumVerts), 4, 5},
        {"an element offset that lies", element + 4, 2, 40},
        {"an unknown element format", element + 1, 1, 200},
        {"more indices than bytes", ivram + offsetof(lip::tIndexBufferVRam, mNumIndices), 4, 7},
        {"32-bit indices of 2 bytes", ivram + offsetof(lip::tIndexBufferVRam, mFormat), 1, 1},
        {"an index above the largest", indices + 2, 2, 9},
        {"a window past its list", window, 4, 4},
        {"a group past the lists", group + offsetof(lip::tIndexLodGroup, mPointerStart), 2, 1},
        {"a window count that lies", group + offsetof(lip::tIndexLodGroup, mTotalWindowCount), 2, 2},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> bytes = good;
        // Copies the low mSize bytes of the value, which relies on a little-endian machine: size 2
        // and value 9 write 09 00.
        std::memcpy(bytes.data() + c.mOffset, &c.mValue, c.mSize);
        lip::tGeometryFile* file = fLoadWhole(bytes);
        EXPECT_EQ(file, nullptr) << c.mWhat;
        // A file accepted against expectation is still unloaded, so one failed case does not also
        // spoil the handle count at the end.
        if (file != nullptr)
        {
            fUnloadWhole(file);
        }
    }
    // A mutated copy may load or be refused, and both are fine; what counts is that neither way
    // crashes or leaves a handle behind. The seeds are fixed, so a failing round can be repeated.
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        if (lip::tGeometryFile* file = fLoadWhole(lip::fMutatedCopy(good, seed)))
        {
            fUnloadWhole(file);
        }
        mPins.fReleaseAll();
    }
    mImage = lip::OwnedImage();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}
} // namespace
} // namespace Ekr::Gfx
