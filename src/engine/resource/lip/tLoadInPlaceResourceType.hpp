#pragma once

// A resource type whose files load in place: its hooks check the header, relocate the block,
// intern the file's strings and paths, ask the depot for every resource the file references
// and report the file loaded once all of them have finished. The run-time state of a loaded
// file (its pins, its sub-resources and the observer they report to) is a side object whose
// handle the file keeps in its `mTotalSubResourcePtrTable` room.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr
{
// Registers the load-in-place hooks for the resource class id; flags and size word of a record
// registered before are kept. Start-up registrations and tests only.
void fRegisterLoadInPlaceResourceType(Rtti::tClassId classId, const tLoadInPlaceFileType& type) noexcept;
// Calls `visit` with every registered resource class id and what its files must be.
void fForEachLoadInPlaceResourceType(void (*visit)(void* context, Rtti::tClassId classId,
                                                   const tLoadInPlaceFileType& type),
                                     void* context);

// The resource that loaded the file; null for an image loaded without one.
tResource* fOwnerResource(const lip::tLoadInPlaceFileBase& file) noexcept;

// The resource a resource-pointer entry of a loaded file stands for; null when the depot had
// no such file or the file is not loaded.
tResource* fSubResource(const lip::tLoadInPlaceFileBase& file,
                        const lip::tLoadInPlaceResourcePtr& entry) noexcept;

// Whether the target is one of the file's sub-resources, or one of them depends on it.
bool fDependsOn(const lip::tLoadInPlaceFileBase& file, const tResource& target, tResourceVisitList& visited);

// Makes `out` hold exactly the file's sub-resources, in table order.
void fCopySubResources(const lip::tLoadInPlaceFileBase& file, tResourcePtrArray& out);

// The number of sub-resources that finished with success and with failure so far.
u32 fSubResourcesSucceeded(const lip::tLoadInPlaceFileBase& file) noexcept;
u32 fSubResourcesFailed(const lip::tLoadInPlaceFileBase& file) noexcept;
} // namespace Ekr
