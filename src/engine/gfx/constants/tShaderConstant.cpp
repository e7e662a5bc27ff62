/*
 * Converts between type descriptors and the one-byte type index that a constant handle stores,
 * using one 24-entry table. Building a handle from a descriptor searches the table, building it
 * from a stored record copies the index unchecked, and fType looks the index up again on each
 * call. Since records store the index, the order of the table is part of the stored format.
 */
#include "engine/gfx/constants/tShaderConstant.hpp"

#include "engine/gfx/constants/ShaderConstantRecords.hpp"

namespace Ekr::Gfx
{
namespace
{
using tType = tShaderConstantType;

struct tTypeTable
{
    const tType* mTypes[tShaderConstant::cTypeCount];
};

tTypeTable fBuildTypeTable() noexcept
{
    return tTypeTable{{tType::fFloat3x3(),
                       tType::fFloat3x4(),
                       tType::fFloat4x4(),
                       tType::fFloat(),
                       tType::fFloat1(),
                       tType::fFloat2(),
                       tType::fFloat3(),
                       tType::fFloat4(),
                       tType::fInvalid(),
                       tType::fTexture2D(),
                       tType::fTexture3D(),
                       tType::fTextureCube(),
                       tType::fRimLightParams(),
                       tType::fLightParams(),
                       tType::fFloat3x4Array120(),
                       tType::fFloat4x4Array4(),
                       tType::fRimLightParamsArray2(),
                       tType::fLightParamsArray6(),
                       tType::fFloat4Array4(),
                       tType::fFloat4Array4(),
                       tType::fFloat4Array16(),
                       tType::fFloat4Array32(),
                       tType::fFloat4Array13(),
                       tType::fTexture2DArray()}};
}
} // namespace

const tShaderConstantType* const* fShaderConstantTypes() noexcept
{
    // Built on the first call, so handles that are globals in other source files can be
    // constructed before this file's own globals.
    static const tTypeTable table = fBuildTypeTable();
    return table.mTypes;
}

tShaderConstant::tShaderConstant(s32 buffer, const tShaderConstantType* type, const char* name,
                                 u32 id) noexcept
    : mName(name), mLocalId(id), mType(cNoType), mCategory(buffer == -1 ? cNoBuffer : static_cast<u8>(buffer))
{
    const tShaderConstantType* const* types = fShaderConstantTypes();
    // The first match wins, so fFloat4Array4, listed at 18 and 19, gets 18. A descriptor not in
    // the table leaves cNoType.
    for (u32 i = 0; i < cTypeCount; ++i)
    {
        if (types[i] == type)
        {
            mType = static_cast<u8>(i);
            break;
        }
    }
}

tShaderConstant::tShaderConstant(const lip::tShaderConstant& record) noexcept
    : mName(tStringPtr::fShareId(record.mName.fId())), mLocalId(record.mLocalId), mType(record.mType),
      mCategory(record.mCategory)
{
}

void tShaderConstant::fClear() noexcept
{
    mName = tStringPtr();
    mLocalId = 0;
    // Index 0 is a real type, fFloat3x3; a cleared handle is recognised by its empty name, not by
    // its type.
    mType = 0;
    mCategory = cNoBuffer;
}

const tShaderConstantType* tShaderConstant::fType() const noexcept
{
    // The bound check covers cNoType as well as any index a record brought in.
    return mType < cTypeCount ? fShaderConstantTypes()[mType] : tShaderConstantType::fInvalid();
}
} // namespace Ekr::Gfx
