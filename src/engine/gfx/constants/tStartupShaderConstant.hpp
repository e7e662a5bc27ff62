#pragma once

// A shader constant declared by a start-up registration, before the program's entry point: a
// static object whose construction builds the type table on the way, listed so that the
// renderer finds every such constant by id or by name, and unlisted when it is destroyed at
// exit.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"

namespace Ekr::Gfx
{
class tStartupShaderConstant : public tShaderConstant
{
public:
    tStartupShaderConstant(s32 buffer, const tShaderConstantType* type, const char* name, u32 id);
    ~tStartupShaderConstant();
    tStartupShaderConstant(const tStartupShaderConstant&) = delete;
    tStartupShaderConstant& operator=(const tStartupShaderConstant&) = delete;

    // The first listed constant of the id or the name; null when none is.
    static const tShaderConstant* fFind(u32 id) noexcept;
    static const tShaderConstant* fFindByName(const tStringPtr& name) noexcept;
    static u32 fCount() noexcept;
};
} // namespace Ekr::Gfx
