// Shader constant types, the handles of constants with their type table, and the constants
// declared at start-up.

#include "engine/gfx/constants/tShaderConstant.hpp"

#include "engine/gfx/constants/ShaderConstantRecords.hpp"
#include "engine/gfx/constants/tStartupShaderConstant.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
using tType = tShaderConstantType;

// Declared before the program's entry point, as the renderer's own constants are.
const tStartupShaderConstant gStartupLight(2, tType::fLightParamsArray6(), "gTestStartupLights", 0x7E57u);

TEST(ShaderConstantTypes, DescriptorsCarryTheirRoomAndNames)
{
    const tType* invalid = tType::fInvalid();
    // The fields are unsigned, so one sum of zero stands for four fields that are zero.
    EXPECT_EQ(invalid->mRegisterCount + invalid->mTextureSlotCount + invalid->mByteSize +
                  invalid->mMemberCount,
              0u);
    EXPECT_STREQ(invalid->mHlslLegacyName, "");
    EXPECT_STREQ(invalid->mGlslEsPrecision, "");

    // Chosen because its numbers cannot be worked out from one another: three registers make 48
    // bytes against a size of 64, and the two GLSL names differ.
    const tType* matrix = tType::fFloat3x4();
    EXPECT_EQ(matrix->mByteSize, 64u);
    EXPECT_EQ(matrix->mRegisterCount, 3u);
    EXPECT_STREQ(matrix->mGlslName, "mat4x3");
    EXPECT_STREQ(matrix->mGlslEsName, "mat4");
    EXPECT_EQ(matrix->mColumns, 4u);
    EXPECT_EQ(matrix->mRows, 3u);
    EXPECT_STREQ(tType::fFloat1()->mGlslName, "vec1");
    EXPECT_STREQ(tType::fFloat1()->mGlslEsName, "vec1");

    for (const tType* texture : {tType::fTexture2DArray(), tType::fTexture3D()})
    {
        EXPECT_STREQ(texture->mHlslLegacyName, "sampler3D");
        EXPECT_STREQ(texture->mGlslName, "sampler3D");
        EXPECT_STREQ(texture->mGlslEsName, "sampler3D");
    }
    EXPECT_STREQ(tType::fTextureCube()->mGlslName, "samplerCUBE");
    EXPECT_STREQ(tType::fTexture2DArray()->mHlslName, "Texture2DArray<float4>");
    const tType* texture = tType::fTexture2D();
    EXPECT_EQ(texture->mKind, tType::cKindTexture);
    EXPECT_EQ(texture->mByteSize + texture->mRegisterCount, 0u);
    EXPECT_EQ(texture->mTextureSlotCount, 1u);

    // Structures: the same address twice, members in registers of their own.
    EXPECT_EQ(tType::fLightParams(), tType::fLightParams());
    EXPECT_EQ(tType::fLightParams()->mRegisterCount, 5u);
    EXPECT_EQ(tType::fLightParams()->mByteSize, 80u);
    EXPECT_STREQ(tType::fRimLightParams()->mGlslDeclaration,
                 "struct tRimLightParams\n{\n\tvec4 mDirection;\n\tvec4 mColor;\n};\n");
    EXPECT_STREQ(tType::fRimLightParams()->mGlslEsDeclaration,
                 "struct tRimLightParams\n{\n\tmediump vec4 mDirection;\n\tmediump vec4 mColor;\n};\n");
    EXPECT_EQ(tType::fFloat4()->mHlslDeclaration, nullptr);

    // Arrays: registers and slots times the count, the element's names and size.
    EXPECT_EQ(tType::fFloat3x4Array120()->mRegisterCount, 360u);
    // The size of one element: the whole array would be 120 x 64 = 7680.
    EXPECT_EQ(tType::fFloat3x4Array120()->mByteSize, 64u);
    EXPECT_EQ(tType::fLightParamsArray6()->mRegisterCount, 30u);
    EXPECT_EQ(tType::fRimLightParamsArray2()->mRegisterCount, 4u);
    EXPECT_EQ(tType::fFloat4x4Array4()->mRegisterCount, 16u);
    EXPECT_EQ(tType::fFloat4Array13()->mArrayCount, 13u);
    EXPECT_STREQ(tType::fFloat4Array13()->mHlslName, "float4");
    // The array is built on the first call and kept, so the second call has to give the same
    // address; the lookup of a type's index depends on that.
    EXPECT_EQ(tType::fFloat4Array4(), tType::fFloat4Array4());
}

TEST(ShaderConstants, TypeIndicesBuffersAndValidity)
{
    // The table holds this descriptor at both 18 and 19. Construction searches by address and
    // settles on the first, so 19 can only come from stored data.
    const tShaderConstant array(1, tType::fFloat4Array4(), "gEdgeColours", 7);
    EXPECT_EQ(array.mType, 18u) << "the first entry of the descriptor, never 19";
    EXPECT_EQ(array.mCategory, 1u);
    EXPECT_EQ(array.fRegisterCount(), 4u);
    // Buffer -1 reads back as 255, the same value fClear leaves in the category.
    const tShaderConstant texture(-1, tType::fTexture2D(), "gDiffuse", 8);
    EXPECT_EQ(texture.mCategory, 255u);
    EXPECT_EQ(texture.mType, 9u);
    EXPECT_EQ(texture.fKind(), tType::cKindTexture);

    // Index 19 read from a file is float4[4]; 255 and anything past the table the invalid type.
    tShaderConstant stored = array;
    stored.mType = 19;
    EXPECT_EQ(stored.fType(), tType::fFloat4Array4());
    stored.mType = 255;
    EXPECT_EQ(stored.fType(), tType::fInvalid());
    // The count is read through the type, so an index without an entry yields the invalid type's
    // zero registers.
    EXPECT_EQ(stored.fRegisterCount(), 0u);
    // Equal to fFloat4 in every field but at another address, so the search misses it and the
    // index becomes 255.
    const tType outside = *tType::fFloat4();
    EXPECT_EQ(tShaderConstant(0, &outside, "gCopy", 1).mType, 255u) << "found by address";

    // The copy shares the name; a cleared handle is type 0, no buffer.
    EXPECT_STREQ(stored.fNameText(), "gEdgeColours");
    EXPECT_EQ(stored.mName, array.mName);
    stored.fClear();
    // A cleared handle has index 0 and not the 255 of an unknown type, so fIsValid is the test for
    // it and not the index.
    EXPECT_EQ(stored.mType, 0u);
    EXPECT_EQ(stored.mCategory, 255u);
    EXPECT_EQ(stored.mLocalId, 0u);
    EXPECT_STREQ(stored.fNameText(), "");

    EXPECT_TRUE(array.fIsValid());
    // The first has the invalid type together with the reserved id, the second a usable type and
    // id but an empty name, and the third was cleared above.
    EXPECT_FALSE(tShaderConstant(-1, tType::fInvalid(), "Invalid", tShaderConstant::cInvalidId).fIsValid());
    EXPECT_FALSE(tShaderConstant(-1, tType::fFloat4(), "", 3).fIsValid());
    EXPECT_FALSE(stored.fIsValid());

    // Stored records hold positions in this table, so moving an entry would change the type of
    // constants already written. These checks pin some of the positions.
    const tShaderConstantType* const* types = fShaderConstantTypes();
    EXPECT_EQ(types[8], tType::fInvalid());
    EXPECT_EQ(types[18], types[19]);
    EXPECT_EQ(types[23], tType::fTexture2DArray());
}

TEST(ShaderConstants, StoredRecordsAndStartupConstants)
{
    // A record as a loaded image holds it: the name's interned id.
    const tStringPtr name("gFromFile");
    // A vector of words gives the record zeroed storage with the alignment of a u32, and the
    // record is then filled in place.
    std::vector<u32> image(3);
    auto* record = reinterpret_cast<lip::tShaderConstant*>(image.data());
    // Only the id goes into the record. The name object lives to the end of the test, so the id
    // still stands for its text when the constant is built from it.
    record->mName.mWord = name.fId();
    record->mLocalId = 42;
    record->mType = 7;
    record->mCategory = 3;
    const tShaderConstant constant(*record);
    EXPECT_EQ(constant.mName, name);
    EXPECT_EQ(constant.mLocalId, 42u);
    EXPECT_EQ(constant.fType(), tType::fFloat4());
    EXPECT_EQ(constant.mCategory, 3u);

    const tShaderConstant* startup = tStartupShaderConstant::fFind(0x7E57u);
    // Stops the test on a mismatch, so a null result is not dereferenced below. The address
    // compared is that of the static object itself, which shows that the list holds the constant
    // and no copy.
    ASSERT_EQ(startup, &gStartupLight);
    EXPECT_EQ(startup->mType, 17u) << "the table was built before the entry point";
    EXPECT_EQ(tStartupShaderConstant::fFindByName(tStringPtr("gTestStartupLights")), startup);
    // The neighbouring id was not declared, so the search runs to the end of the list and gives
    // null.
    EXPECT_EQ(tStartupShaderConstant::fFind(0x7E58u), nullptr);
}
} // namespace
} // namespace Ekr::Gfx
