#pragma once

// A path point of a scene file: its GUID and the GUIDs of the points that follow it. Spawning
// makes one path entity at the definition's placement; once the file has spawned, each point
// links itself to the siblings its list names.

#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr
{
class tPathEntity;

namespace lip
{
struct tPathEntityDef
{
    tEntityDef base;
    u32 mGuid;
    // The GUIDs of the following points.
    Array<u32> mNextPoints;
};

static_assert(sizeof(tPathEntityDef) == Rtti::FixedSize::tPathEntityDef && alignof(tPathEntityDef) == 4);
static_assert(offsetof(tPathEntityDef, mGuid) == 176 && offsetof(tPathEntityDef, mNextPoints) == 180);
} // namespace lip

// The definition when the record is of that class, else null.
const lip::tPathEntityDef* fAsPathEntityDef(const lip::tEntityDef& def) noexcept;

// A path entity placed by the definition, not yet attached anywhere.
tRefCounterPtr<tPathEntity> fMakePathEntity(const lip::tPathEntityDef& def);

// Enters the class in the class table; again does nothing. The program's start-up calls it, so
// that the class reaches the program even where nothing else names this file.
void fRegisterPathEntityDef() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tPathEntityDef)
