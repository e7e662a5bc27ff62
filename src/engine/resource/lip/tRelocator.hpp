#pragma once

// Relocation of a load-in-place image: the one pass that turns a block read from a file into
// records that can be used where they lie. Driven by the descriptors, it walks the root record
// and everything reached through owning pointers, without recursion:
//
// - each stored pointer (0, or file offset + 4 with bit 31 the owner flag) becomes a signed
//   offset from the field itself, after its target run is checked to lie inside the block and
//   to be aligned for its type;
// - each serialisable record's class id must be known and be the declared type or derive from
//   it (exactly the declared type for an element of a run or an embedded record);
// - run-time slots must be stored as 0; run-time buffers and counters are zeroed;
// - every record is walked once, and every record reached only by non-owning pointers must
//   have been walked through its owner;
// - a run of values (scalars, text, records that need no walking) owned by its pointer shares
//   no byte with a walked record or another owned run, and one reached without ownership covers
//   no word written after the walk (run-time members, string and path fields);
// - string and path fields are interned after the walk, each pinned in the image's pin list;
// - records whose contents index into themselves (convex hulls) are checked once relocated;
// - once the image is sound, each record whose class id has an entry in the load-in-place
//   constructor table is constructed where it lies through that entry, with the load-in-place
//   constructor (its stored bytes kept).
//
// An image that breaks any rule is refused: nothing outside the block has been changed, the
// block is no longer usable and must be freed.

#include "engine/base/core/Types.hpp"
#include "engine/rtti/tClassDescriptor.hpp"

namespace Ekr
{
class tPinList;
} // namespace Ekr

namespace Ekr::lip
{
enum class tLoadResult : u32
{
    cOk = 0,
    // The block is smaller than its header or its root record, or larger than stored
    // pointers can address.
    cTruncated,
    // The block is not 16-byte aligned.
    cMisalignedBlock,
    // A header whose signature, file type or version the file type does not accept.
    cBadHeader,
    // A stored offset, or a run of count times stride, leaves the block.
    cOutOfBounds,
    // A record lies at an address its type's alignment does not allow.
    cMisaligned,
    // A class id that is 0, unknown, or neither the declared type nor derived from it.
    cBadClassId,
    // A record walked twice (through two owning pointers, or overlapping another), or a run of
    // values its pointer owns overlapping a record or another owned run.
    cWalkedTwice,
    // A non-owning pointer to a record needing relocation that no owner walked.
    cNotWalked,
    // A pointer whose target is its own field.
    cSelfPointer,
    // A run-time slot stored with a value other than 0.
    cNonZeroSlot,
    // A null pointer to a run whose count is not 0.
    cNullRun,
    // Text that does not end with a zero byte inside its run.
    cBadText,
    // The loader ran out of memory.
    cOutOfMemory,
    // A record whose contents its type refuses: a convex hull that names a corner it lacks or
    // holds more corners than its indices reach, or a file whose class checks its contents
    // (tLoadInPlaceFileOps::mCheckContents) and refuses them.
    cBadContents,
    // A run of values reached by a non-owning pointer over a word that is written after the
    // walk: a run-time slot or buffer, a counter, a string or path field.
    cOverRunTime,
};

const char* fLoadResultName(tLoadResult result) noexcept;

// Relocates the image in place and interns its string and path fields into `pins`; the root
// record lies at offset 0 and is declared of type `root`. On failure the pins taken here are
// released again.
tLoadResult fFixupLoadInPlaceFile(u8* block, u64 size, const Rtti::tClassDescriptor& root,
                                  tPinList& pins) noexcept;
} // namespace Ekr::lip
