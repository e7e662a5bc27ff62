// The per-entry work of loading a small image in place, on one thread and without the depot:
// the header check, the relocation walk, the interning of the four tables and, at the unload,
// the release of the pins. The image is a packed entry of loadinplace_bench (two strings and a
// path); its texts are held outside the loop, as the other entries of a level hold them, so the
// loop measures sharing and releasing entries, not making and removing them. The peer is a
// copy of the image's bytes alone.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "lipwriter/ImageWriter.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;

constexpr Rtti::tClassId cEntryFile = 0x7E57BE02;

std::vector<u8> fEntryImage()
{
    lip::ImageWriter writer;
    writer.fRoot<lip::tLoadInPlaceFileBase>();
    writer.fFileHeader(cEntryFile, 1);
    writer.fStringEntry("unit_7");
    writer.fPathEntry("textures\\unit_7.pngb");
    writer.fStringEntry(std::string(200, 'x'));
    return writer.fFinish();
}

// Prepares the image as the file reader does, checks once that its tables hold the texts, then
// times preparing and releasing it (argument 1) against the copy alone (0).
void BM_PrepareEntry(benchmark::State& state)
{
    const std::vector<u8> image = fEntryImage();
    const tLoadInPlaceFileType type{cEntryFile, 1, 1, &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>};
    const tStringPtr name("unit_7");
    const tStringPtr filler(std::string(200, 'x'));
    const tFilePathPtr texture("textures\\unit_7.pngb");
    u8* block = static_cast<u8*>(std::aligned_alloc(16, (image.size() + 15) & ~std::size_t{15}));
    {
        std::memcpy(block, image.data(), image.size());
        tPreparedLoadInPlaceFile prepared;
        fPrepareLoadInPlaceFile(block, image.size(), type, prepared);
        const auto& file = *reinterpret_cast<const lip::tLoadInPlaceFileBase*>(block);
        if (prepared.mRelocated != lip::tLoadResult::cOk || prepared.mTables != lip::tLoadResult::cOk ||
            file.mStringPtrTable.fCount() != 2 || file.mFilePathPtrTable.fCount() != 1 ||
            file.mStringPtrTable[0].get()->fStringId() != name.fId() ||
            file.mStringPtrTable[1].get()->fStringId() != filler.fId() ||
            file.mFilePathPtrTable[0].get()->fPathId() != texture.fId())
        {
            state.SkipWithError("the prepared entry does not hold the texts it was written with");
            std::free(block);
            return;
        }
    }
    for (auto _ : state)
    {
        std::memcpy(block, image.data(), image.size());
        if (state.range(0) != 0)
        {
            tPreparedLoadInPlaceFile prepared;
            fPrepareLoadInPlaceFile(block, image.size(), type, prepared);
            if (prepared.mRelocated != lip::tLoadResult::cOk || prepared.mTables != lip::tLoadResult::cOk)
            {
                std::abort();
            }
        }
        benchmark::DoNotOptimize(block[0]);
    }
    std::free(block);
}
BENCHMARK(BM_PrepareEntry)->Arg(1)->Arg(0);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(argc, argv, "preparing an entry / copying its bytes",
                                    {{"prepare and release / copy", "BM_PrepareEntry/1", "BM_PrepareEntry/0"}}, 7);
}
