/*
 * Takes in-place files through loading and unloading: the header check, string interning, the
 * class's hooks and its content check, on the image from fBuildTestImage and on an XML file and a
 * data table built here with ImageWriter. A load works inside the block it is given and fills a
 * tPinList; the unload takes that same block and list. Tests that need a different input change
 * the written bytes before an image object is made from them.
 */
#include "TestRecords.hpp"

#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::TestRecords
{
namespace
{
using lip::tLoadResult;

TEST(FileBase, HooksMakeSideObjectsAndTheUnloadReleasesEverything)
{
    const tTestImage written = fBuildTestImage();
    // Taken before the load, so the handle that the side object adds shows as a difference of one,
    // whatever other handles are alive.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    {
        tLoadedImage image(written.mBytes, cTestFileType);
        ASSERT_EQ(image.fResult(), tLoadResult::cOk);
        const tPinList& pins = image.fPins();
        auto& file = *reinterpret_cast<tTestFile*>(image.fData());
        ASSERT_EQ(fLiveTestSideObjects(), 1u);
        const tSide* side = file.mRoot.get()->mSide.fGet();
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->mValue, 11u);
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles + 1);

        // Made after the load, so the count read next includes both this handle and the image's
        // pin. Releasing the pin must then lower it by exactly one.
        const tStringPtr title("Siege of Dellquist");
        const s32 held = title.fRefCount();
        image.fUnload();
        EXPECT_EQ(fLiveTestSideObjects(), 0u);
        // The block's memory outlives the unload, so the record can still be read: its handle must
        // be zeroed, not left naming the released object.
        EXPECT_EQ(file.mRoot.get()->mSide.fHandle(), 0u);
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles);
        EXPECT_EQ(pins.fCount(), 0u);
        EXPECT_EQ(title.fRefCount(), held - 1) << "the image's pin on the title is gone";
    }
}

// The class's check reads the image as it stays: the string table's entries already hold the
// ids of their interned texts, loaded whole or relocated ahead on the reader.
TEST(FileBase, TheContentCheckSeesTheTablesInterned)
{
    const tTestImage written = fBuildTestImage();
    // Held for the whole test, so both ways of loading are compared with one and the same id.
    const tStringPtr title("Siege of Dellquist");
    {
        tLoadedImage image(written.mBytes, cTestFileType);
        ASSERT_EQ(image.fResult(), tLoadResult::cOk);
        EXPECT_EQ(fTitleIdAtLastCheck(), title.fId());
    }
    lip::OwnedImage ahead(written.mBytes);
    tPreparedLoadInPlaceFile prepared;
    // The load in two steps: the preparation works on the block first, then the load finishes from
    // the prepared state and fills the pins.
    fPrepareLoadInPlaceFile(ahead.fData(), ahead.fSize(), cTestFileType, prepared);
    tPinList pins;
    ASSERT_EQ(fLoadInPlaceFile(prepared, pins), tLoadResult::cOk);
    EXPECT_EQ(fTitleIdAtLastCheck(), title.fId());
    // No tLoadedImage stands behind this path, so the test unloads the block itself, with the pins
    // its load filled.
    fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(ahead.fData()), pins);
}

TEST(FileBase, AFileWithANullRootLoadsAndUnloadsWithoutSideObjects)
{
    tTestImage written = fBuildTestImage();
    // The root pointer becomes null and the node array takes over the ownership of the node.
    u32 word = 0;
    std::memcpy(written.mBytes.data() + offsetof(tTestFile, mRoot), &word, 4);
    // Only the owner bit is added to the first array entry; the rest of the word, which locates
    // the node, stays. Without this step no pointer would own the node once the root is null.
    std::memcpy(&word, written.mBytes.data() + written.mNodes, 4);
    word |= lip::cOwnerBit;
    std::memcpy(written.mBytes.data() + written.mNodes, &word, 4);
    tLoadedImage image(written.mBytes, cTestFileType);
    ASSERT_EQ(image.fResult(), tLoadResult::cOk);
    EXPECT_EQ(reinterpret_cast<const tTestFile*>(image.fData())->mRoot.get(), nullptr);
    EXPECT_EQ(fLiveTestSideObjects(), 0u);
    image.fUnload();
    EXPECT_EQ(fLiveTestSideObjects(), 0u);
}

TEST(FileBase, VersionsAtTheEdgesOfTheRangeAreAccepted)
{
    const tTestImage written = fBuildTestImage();
    const auto& header = *reinterpret_cast<const lip::tBinaryFileBase*>(written.mBytes.data());
    // The last two arguments are the lowest and highest version accepted, both inclusive. For a
    // file of version v, v to v and v - 1 to v pass, while v + 1 to v + 2 and 0 to v - 1 fail.
    EXPECT_TRUE(fIsValidHeader(header, cTestFileId, cTestFileVersion, cTestFileVersion));
    EXPECT_TRUE(fIsValidHeader(header, cTestFileId, cTestFileVersion - 1, cTestFileVersion));
    EXPECT_FALSE(fIsValidHeader(header, cTestFileId, cTestFileVersion + 1, cTestFileVersion + 2));
    EXPECT_FALSE(fIsValidHeader(header, cTestFileId, 0, cTestFileVersion - 1));
    // A different file id is refused, even with a range as wide as 0 to 100.
    EXPECT_FALSE(fIsValidHeader(header, Rtti::FixedId::tXmlFile, 0, 100));
}

TEST(FileBase, ARefusedHeaderLeavesTheBlockUntouched)
{
    tTestImage written = fBuildTestImage();
    // One version above the accepted one, with the id left right, so the version alone causes the
    // refusal.
    written.mBytes[16] = cTestFileVersion + 1;
    lip::OwnedImage image(written.mBytes);
    tPinList pins;
    EXPECT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), cTestFileType, pins), tLoadResult::cBadHeader);
    // The written bytes still hold the state before the load, so a pointer relocated or a string
    // interned ahead of the header check would show here.
    EXPECT_EQ(std::memcmp(image.fData(), written.mBytes.data(), written.mBytes.size()), 0);
}

TEST(FileBase, AnXmlFileCarriesItsBytes)
{
    lip::ImageWriter writer;
    writer.fRoot<lip::tXmlFile>();
    writer.fFileHeader(Rtti::FixedId::tXmlFile, 0);
    const char text[] = "<level name=\"one\"/>";
    // The terminating zero is left out: sizeof is 20 for this text, so 19 bytes are stored and the
    // loop stops after index 18. The offset within tByteFile serves the tXmlFile root because that
    // part lies at the file's start.
    const u32 data = writer.fArray<u8>(offsetof(lip::tByteFile, mData), sizeof(text) - 1);
    for (u32 i = 0; i + 1 < sizeof(text); ++i)
    {
        writer.fWrite<u8>(data + i, static_cast<u8>(text[i]));
    }
    writer.fStringEntry("");
    lip::OwnedImage image = writer.fFinishImage();
    tPinList pins;
    const tLoadInPlaceFileType xml{Rtti::FixedId::tXmlFile, 0, 0, &Rtti::fDescriptorOf<lip::tXmlFile>};
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), xml, pins), tLoadResult::cOk);
    const auto* file = lip::cast<lip::tByteFile>(reinterpret_cast<lip::tXmlFile*>(image.fData()));
    ASSERT_NE(file, nullptr);
    // The stored bytes have no terminator, so the string is built from the array's count.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->mData.fBegin()), file->mData.fCount()), text);
    EXPECT_EQ(file->base.mStringPtrTable[0].get()->fStringId(), tStringPtr("").fId())
        << "an empty raw string is the empty handle, not null";
    EXPECT_NE(file->base.mStringPtrTable[0].get()->fStringId(), 0u);
}

TEST(FileBase, ADataTableColumnOfVectorsIsReadAsMathVectors)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tDataTableFile>();
    writer.fFileHeader(Rtti::FixedId::tDataTableFile, cDataTableFileVersion);
    // The file holds an array of pointers to tables, and each table an array of pointers to
    // columns. Each target is made as a block of its own and then linked into its slot with
    // fPoint.
    const u32 tables = writer.fArray<Ptr<tDataTable>>(offsetof(tDataTableFile, mTables), 1);
    const u32 table = writer.fRun<tDataTable>();
    writer.fPoint(tables, table);
    writer.fSetStr(table + offsetof(tDataTable, mName), "tower colours");
    const u32 columns = writer.fArray<Ptr<tDataTableCellArray>>(table + offsetof(tDataTable, mCellArrays), 1);
    const u32 column = writer.fRecords<tDataTableCellArrayVector4>();
    writer.fPoint(columns, column);
    const u32 values = writer.fArray<Math::tVec4f>(column + offsetof(tDataTableCellArrayVector4, mValues), 2);
    writer.fWrite(values, Math::tVec4f(1.0f, 0.5f, 0.25f, 1.0f));
    writer.fWrite(values + sizeof(Math::tVec4f), Math::tVec4f(-2.0f, 0.0f, 8.0f, 0.75f));
    OwnedImage image = writer.fFinishImage();

    tPinList pins;
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), cDataTableFileType, pins), tLoadResult::cOk);
    const auto& file = *reinterpret_cast<const tDataTableFile*>(image.fData());
    // The table knows its columns only by their common base type; the cast gives null unless this
    // one really is a vector column.
    const auto* colours = cast<tDataTableCellArrayVector4>(file.mTables[0].get()->mCellArrays[0].get());
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->mValues.fCount(), 2u);
    EXPECT_EQ(colours->mValues[1], Math::tVec4f(-2.0f, 0.0f, 8.0f, 0.75f));
    // The dot product shows that the values work as math vectors in place: 1 * -2 + 0.5 * 0 + 0.25
    // * 8 + 1 * 0.75 = 0.75.
    EXPECT_FLOAT_EQ(colours->mValues[0].fDot(colours->mValues[1]), 0.75f);
    fUnloadInPlaceFile(const_cast<tDataTableFile&>(file).base, pins, nullptr);
}
} // namespace
} // namespace Ekr::TestRecords
