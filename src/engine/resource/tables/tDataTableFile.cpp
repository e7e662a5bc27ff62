/*
 * Describes the stored records of data-table files to the run-time type system and registers the
 * classes that a loaded file can contain. Each fDescriptor specialisation lists a record's bases
 * and members together with their type names as text, and hands both lists to
 * fBuildClassDescriptor. A registrar object at the end runs during static initialisation and ties
 * the fixed class ids to these descriptors, and the file class also to its load hooks. The
 * specialisations have to stand before the registrar, because a template must be specialised
 * before its first use would instantiate it.
 */
#include "engine/resource/tables/tDataTableFile.hpp"

#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/tables/DataTableFileOps.hpp"

namespace Ekr::Rtti
{
using namespace lip;
// The stored records, not the run-time ones of the same names.
using lip::tDataTableForeignKey;
using lip::tDataTableKey;
using lip::tLocalizedString;

// This is the pattern for the descriptors below: two static lists, each closed by an empty entry,
// then one build call. Being static, the lists outlive the call. A new member goes before the
// closing entry, and its quoted text is the described type name, which need not match the C++
// spelling.
template <>
const tClassDescriptor& tDescribe<tDataTableKey>::fDescriptor()
{
    using T = tDataTableKey;
    // A record without a base still needs the closing entry, so the list is never a zero-length
    // array, which C++ does not allow.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, File, "tFilePathPtr"), EKR_RTTI_MEMBER(T, TableId, "tStringPtr"), {}};
    return fBuildClassDescriptor<T>("tDataTableKey", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tDataTableForeignKey>::fDescriptor()
{
    using T = tDataTableForeignKey;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // TableKey is itself a record, the tDataTableKey described above, so a foreign key is a file,
    // a table id and a row name.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, TableKey, "tDataTableKey"), EKR_RTTI_MEMBER(T, RowKey, "tStringPtr"), {}};
    return fBuildClassDescriptor<T>("tDataTableForeignKey", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLocalizedString>::fDescriptor()
{
    // All the content comes from the array base, which is why the member list below holds nothing
    // but its closing entry.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tLocalizedString, "tDynamicArray<lchar>"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<tLocalizedString>("tLocalizedString", tClassIdSource::fRunTime(), 0, cBases,
                                                   cMembers);
}

template <>
const tClassDescriptor& tDescribe<tDataTableCellArray>::fDescriptor()
{
    using T = tDataTableCellArray;
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    // These two members are listed only here. The column kinds name this record as their base,
    // directly or through another kind, and list just what they add.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mFilledCellsCount, "u32"),
        EKR_RTTI_MEMBER(T, mFilledCells, "tDynamicBitArray<u32>"),
        {}};
    return fBuildClassDescriptor<T>(
        "tDataTableCellArray", tClassIdSource::fFixed(FixedId::tDataTableCellArray), 1, cBases, cMembers);
}

// A cell-array kind: its base as written, then its own members (each followed by a comma).
#define EKR_CELL_ARRAY(type, name, idSource, baseText, ...)                                                  \
    template <>                                                                                              \
    const tClassDescriptor& tDescribe<type>::fDescriptor()                                                   \
    {                                                                                                        \
        using T = type;                                                                                      \
        static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, baseText), {}};                        \
        static constexpr tMemberDescriptor cMembers[] = {__VA_ARGS__{}};                                     \
        return fBuildClassDescriptor<T>(name, idSource, 1, cBases, cMembers);                                \
    }

namespace
{
using tForeignKeyArrayBase = tDataTableCellArrayTemplateArray<tDataTableForeignKey>;
using tStringArrayBase = tDataTableCellArrayTemplateArray<Str>;
using tNumericArrayBase = tDataTableCellArrayTemplateArray<f32>;
} // namespace

// The type name is pasted behind FixedId, so every kind that uses this needs a constant there with
// exactly the same name. The three template-array bases pass 0 instead, and the macro is dropped
// again after the last kind.
#define EKR_FIXED(type) tClassIdSource::fFixed(FixedId::type)
// The comma before the closing parenthesis is required. It adds an empty last argument, so the
// expanded member list ends in a comma and the closing entry can follow: two members become "a, b,
// {}". A kind without members of its own, such as the foreign-key array, passes only the empty
// argument and gets a list of just "{}". T may be used in the arguments because they are expanded
// inside the function, after T is declared.
EKR_CELL_ARRAY(tDataTableCellArrayBoolean, "tDataTableCellArrayBoolean",
               EKR_FIXED(tDataTableCellArrayBoolean), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValueCount, "u32"), EKR_RTTI_MEMBER(T, mValues, "tDynamicBitArray<u32>"), )
EKR_CELL_ARRAY(tDataTableCellArrayDateTime, "tDataTableCellArrayDateTime",
               EKR_FIXED(tDataTableCellArrayDateTime), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<u64>"),
               EKR_RTTI_MEMBER(T, mFlags, "tFixedBitArray<cFlag_Count,u32>"), )
EKR_CELL_ARRAY(tDataTableCellArrayDoubleNumeric, "tDataTableCellArrayDoubleNumeric",
               EKR_FIXED(tDataTableCellArrayDoubleNumeric), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<f64>"), )
EKR_CELL_ARRAY(tDataTableCellArrayFilePathPtr, "tDataTableCellArrayFilePathPtr",
               EKR_FIXED(tDataTableCellArrayFilePathPtr), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues,
                               "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceFilePathPtr> >"), )
EKR_CELL_ARRAY(tDataTableCellArrayForeignKey, "tDataTableCellArrayForeignKey",
               EKR_FIXED(tDataTableCellArrayForeignKey), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tDataTableForeignKey>"), )
EKR_CELL_ARRAY(tForeignKeyArrayBase, "tDataTableCellArrayTemplateArray", tClassIdSource::fFixed(0),
               "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tDynamicArray<tCellType> >"), )
EKR_CELL_ARRAY(tStringArrayBase, "tDataTableCellArrayTemplateArray", tClassIdSource::fFixed(0),
               "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tDynamicArray<tCellType> >"), )
EKR_CELL_ARRAY(tNumericArrayBase, "tDataTableCellArrayTemplateArray", tClassIdSource::fFixed(0),
               "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tDynamicArray<tCellType> >"), )
EKR_CELL_ARRAY(tDataTableCellArrayForeignKeyArray, "tDataTableCellArrayForeignKeyArray",
               EKR_FIXED(tDataTableCellArrayForeignKeyArray),
               "tDataTableCellArrayTemplateArray<tDataTableForeignKey>", )
EKR_CELL_ARRAY(tDataTableCellArrayStringPtr, "tDataTableCellArrayStringPtr",
               EKR_FIXED(tDataTableCellArrayStringPtr), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceStringPtr> >"), )
EKR_CELL_ARRAY(tDataTableCellArrayGameEnum, "tDataTableCellArrayGameEnum",
               EKR_FIXED(tDataTableCellArrayGameEnum), "tDataTableCellArrayStringPtr",
               EKR_RTTI_MEMBER(T, mEnumType, "u32"), )
EKR_CELL_ARRAY(
    tDataTableCellArrayGameEnumArray, "tDataTableCellArrayGameEnumArray",
    EKR_FIXED(tDataTableCellArrayGameEnumArray), "tDataTableCellArrayTemplateArray< tStringPtr >",
    EKR_RTTI_MEMBER(T, mEnumType, "u32"),
    EKR_RTTI_MEMBER(T, mEnumValues, "tLoadInPlaceRuntimeObject<tDynamicArray<tDynamicArray<u32> >>"),
    EKR_RTTI_MEMBER(T, mGameEnums,
                    "tLoadInPlaceRuntimeObject<tDynamicArray<tDynamicArray<tDataTableGameEnum> >>"), )
EKR_CELL_ARRAY(tDataTableCellArrayJson, "tDataTableCellArrayJson", EKR_FIXED(tDataTableCellArrayJson),
               "tDataTableCellArray", EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tStringPtr>"),
               EKR_RTTI_MEMBER(T, mParsed, "tLoadInPlaceRuntimeObject<tDynamicArray<tVarValue> >"), )
EKR_CELL_ARRAY(tDataTableCellArrayNumeric, "tDataTableCellArrayNumeric",
               EKR_FIXED(tDataTableCellArrayNumeric), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<f32>"), )
EKR_CELL_ARRAY(tDataTableCellArrayNumericArray, "tDataTableCellArrayNumericArray",
               EKR_FIXED(tDataTableCellArrayNumericArray), "tDataTableCellArrayTemplateArray<f32>", )
EKR_CELL_ARRAY(tDataTableCellArrayStringPtrArray, "tDataTableCellArrayStringPtrArray",
               EKR_FIXED(tDataTableCellArrayStringPtrArray), "tDataTableCellArrayTemplateArray<tStringPtr>", )
EKR_CELL_ARRAY(tDataTableCellArrayUnicodeString, "tDataTableCellArrayUnicodeString",
               EKR_FIXED(tDataTableCellArrayUnicodeString), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<tLocalizedString>"), )
EKR_CELL_ARRAY(tDataTableCellArrayVector4, "tDataTableCellArrayVector4",
               EKR_FIXED(tDataTableCellArrayVector4), "tDataTableCellArray",
               EKR_RTTI_MEMBER(T, mValues, "tDynamicArray<Math::tVec4f>"), )
#undef EKR_FIXED
#undef EKR_CELL_ARRAY

template <>
const tClassDescriptor& tDescribe<tDataTable>::fDescriptor()
{
    using T = tDataTable;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mColNames and mCellArrays run in parallel, since tDataTable::fColumn uses one index for
    // both. The two look-up members are described as hash tables, but what the record holds is a
    // handle word, which fBuildLookups fills after loading and fReleaseLookups clears.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mName, "tStringPtr"),
        EKR_RTTI_MEMBER(T, mColNames, "tDynamicArray<tStringPtr>"),
        EKR_RTTI_MEMBER(T, mRowNames, "tDynamicArray<tStringPtr>"),
        EKR_RTTI_MEMBER(T, mCellArrays, "tDynamicArray<tLoadInPlacePtrWrapper<tDataTableCellArray> >"),
        EKR_RTTI_MEMBER(T, mColLookup, "tLoadInPlaceRuntimeObject<tHashTable<tStringPtr,u32> >"),
        EKR_RTTI_MEMBER(T, mRowLookup, "tLoadInPlaceRuntimeObject<tHashTable<tStringPtr,u32> >"),
        {}};
    // A table takes a run-time id and is not registered below: the file reaches its tables through
    // the typed pointers of mTables, with no class id needed to choose between kinds. Columns
    // differ, as mCellArrays points to a base whose mClassId tells the real kind.
    return fBuildClassDescriptor<T>("tDataTable", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tDataTableFile>::fDescriptor()
{
    using T = tDataTableFile;
    // The load hooks receive a tLoadInPlaceFileBase and cast it to tDataTableFile, so this base
    // relation must hold in the record as well as in the description.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTables, "tDynamicArray<tLoadInPlacePtrWrapper<tDataTable> >"), {}};
    // The same fixed id is used for both registrations of the file class below, and the three must
    // stay equal.
    return fBuildClassDescriptor<T>("tDataTableFile", tClassIdSource::fFixed(FixedId::tDataTableFile), 1,
                                    cBases, cMembers);
}

namespace
{
// Registers one column class under its own id. The descriptors are passed as function addresses,
// not as built objects. The third entry is the common column base for every T, even for
// tDataTableCellArrayGameEnum, whose direct base is tDataTableCellArrayStringPtr; that nearer step
// appears only in the descriptor itself.
template <typename T>
void fRegisterCellArray() noexcept
{
    fRegisterRecordClass(fClassIdOf<T>(),
                         {&fDescriptorOf<T>, nullptr, &fDescriptorOf<tDataTableCellArray>, nullptr});
}

// The array-valued bases (id 0) are never the class of a stored column and are not registered.
struct tDataTableFileRegistrar
{
    // Runs before main or when the module is loaded, through the constant defined with the struct.
    // It is noexcept, so an exception during registration would end the program. The order against
    // static objects of other source files is not fixed by the language, so nothing added here
    // should depend on their constructors having run.
    tDataTableFileRegistrar() noexcept
    {
        // Passing the address of cDataTableFileOps connects the file class to the hooks that build
        // the name look-ups after a load and release them at unload.
        fRegisterRecordClass(FixedId::tDataTableFile, fFileRecordClass<tDataTableFile>(&cDataTableFileOps));
        // The same id is entered a second time, now as a resource type, so the class registration
        // and the resource type lead to each other's data through one number.
        fRegisterLoadInPlaceResourceType(FixedId::tDataTableFile, cDataTableFileType);
        // For the base itself, the class descriptor and the base descriptor are the same function.
        fRegisterCellArray<tDataTableCellArray>();
        fRegisterCellArray<tDataTableCellArrayBoolean>();
        fRegisterCellArray<tDataTableCellArrayDateTime>();
        fRegisterCellArray<tDataTableCellArrayDoubleNumeric>();
        fRegisterCellArray<tDataTableCellArrayFilePathPtr>();
        fRegisterCellArray<tDataTableCellArrayForeignKey>();
        fRegisterCellArray<tDataTableCellArrayForeignKeyArray>();
        fRegisterCellArray<tDataTableCellArrayStringPtr>();
        fRegisterCellArray<tDataTableCellArrayGameEnum>();
        // This kind and the JSON kind hold handles to side objects made when they are read.
        // fOnFileUnload recognises them by these class ids, so another kind with such an object
        // needs a branch there too.
        fRegisterCellArray<tDataTableCellArrayGameEnumArray>();
        fRegisterCellArray<tDataTableCellArrayJson>();
        fRegisterCellArray<tDataTableCellArrayNumeric>();
        fRegisterCellArray<tDataTableCellArrayNumericArray>();
        fRegisterCellArray<tDataTableCellArrayStringPtrArray>();
        fRegisterCellArray<tDataTableCellArrayUnicodeString>();
        // With this line the 15 concrete kinds are complete, and they are the same 15 classes that
        // the 17 entries of fColumnClassId name, two of them twice. A new kind needs a descriptor
        // above, a line here and an entry in that list.
        fRegisterCellArray<tDataTableCellArrayVector4>();
    }
} const cDataTableFileRegistrar;
} // namespace
} // namespace Ekr::Rtti
