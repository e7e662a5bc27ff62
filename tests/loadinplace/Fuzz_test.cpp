#include "TestRecords.hpp"

#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <random>

namespace Ekr::TestRecords
{
namespace
{
using lip::tLoadResult;

// Mutates the writer's image with fixed seeds: random bytes, stored words and owner bits,
// and truncations. Every copy either loads or is refused; the sanitizer presets catch any
// read outside the block. A loaded copy is unloaded again.
TEST(LoadInPlaceFuzz, MutatedImagesLoadOrAreRefusedCleanly)
{
    const tTestImage written = fBuildTestImage();
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    u32 loaded = 0;
    for (u32 seed = 1; seed <= 3000; ++seed)
    {
        std::mt19937 random(seed);
        std::vector<u8> bytes = written.mBytes;
        const u32 mutations = 1 + random() % 4;
        for (u32 m = 0; m < mutations; ++m)
        {
            const u32 at = random() % static_cast<u32>(bytes.size());
            switch (random() % 5)
            {
                case 0:
                    bytes[at] = static_cast<u8>(random());
                    break;
                case 1:
                    bytes[at] ^= static_cast<u8>(1u << (random() % 8));
                    break;
                case 2:
                {
                    // A word set to another plausible stored pointer.
                    const u32 word = at & ~3u;
                    const u32 value =
                        (random() % static_cast<u32>(bytes.size() + 8)) | (random() % 2 ? 0x80000000u : 0);
                    if (word + 4 <= bytes.size())
                    {
                        std::memcpy(bytes.data() + word, &value, 4);
                    }
                    break;
                }
                case 3:
                    bytes[at | 3] ^= 0x80;
                    break;
                default:
                    bytes.resize(std::max<std::size_t>(at, 1));
                    break;
            }
        }
        lip::OwnedImage image(bytes);
        tPinList pins;
        if (fLoadInPlaceFile(image.fData(), image.fSize(), cTestFileType, pins) == tLoadResult::cOk)
        {
            ++loaded;
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData()), pins, nullptr);
        }
        ASSERT_EQ(pins.fCount(), 0u) << "seed " << seed;
        ASSERT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles) << "seed " << seed;
    }
    // Some mutations hit bytes the loader does not judge (values, padding, text).
    EXPECT_GT(loaded, 0u);
}
} // namespace
} // namespace Ekr::TestRecords
