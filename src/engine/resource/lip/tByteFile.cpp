/*
 * Describes the byte-file types to the run-time type system and registers the three stored kinds.
 * Each kind has tByteFile as its base and no members of its own, so the buffer is described once,
 * in tByteFile. Registration runs from a static object or from an explicit call to
 * fRegisterByteFileClasses, whichever comes first, and a once flag lets it happen a single time.
 */
#include "engine/resource/lip/tByteFile.hpp"

#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <mutex>

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tByteFile>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tByteFile, "tLoadInPlaceFileBase"), {}};
    // The empty record at the end closes the list; the arrays are static so that they outlive this
    // call.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tByteFile, mData, "tDynamicBuffer"), {}};
    return fBuildClassDescriptor<tByteFile>("tByteFile", tClassIdSource::fRunTime(), 1, cBases, cMembers);
}

// The one argument serves as the C++ type, the class name and the name of the constant in FixedId,
// so all three must be spelled alike.
#define EKR_BYTE_FILE_KIND(type)                                                                             \
    template <>                                                                                              \
    const tClassDescriptor& tDescribe<type>::fDescriptor()                                                   \
    {                                                                                                        \
        static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(type, "tByteFile"), {}};                  \
        static constexpr tMemberDescriptor cMembers[] = {{}};                                                \
        return fBuildClassDescriptor<type>(#type, tClassIdSource::fFixed(FixedId::type), 1, cBases,          \
                                           cMembers);                                                        \
    }
EKR_BYTE_FILE_KIND(tXmlFile)
EKR_BYTE_FILE_KIND(tSwfFile)
EKR_BYTE_FILE_KIND(tTtfFile)
#undef EKR_BYTE_FILE_KIND

namespace
{
struct tByteFileRegistrar
{
    tByteFileRegistrar() noexcept { fRegisterByteFileClasses(); }
} const cByteFileRegistrar;
} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
namespace
{
void fRegisterByteFileClassesOnce() noexcept
{
    using namespace Rtti;
    // XML files get a record class but, unlike the other two kinds, no depot resource type.
    fRegisterRecordClass(FixedId::tXmlFile, fFileRecordClass<lip::tXmlFile>());
    fRegisterRecordClass(FixedId::tSwfFile, fFileRecordClass<lip::tSwfFile>());
    fRegisterRecordClass(FixedId::tTtfFile, fFileRecordClass<lip::tTtfFile>());
    // Font files load through the depot for the localised fonts, Flash movies for the UI.
    fRegisterLoadInPlaceResourceType(FixedId::tTtfFile,
                                     {FixedId::tTtfFile, 0, 0, &fDescriptorOf<lip::tTtfFile>});
    fRegisterLoadInPlaceResourceType(FixedId::tSwfFile,
                                     {FixedId::tSwfFile, 0, 0, &fDescriptorOf<lip::tSwfFile>});
}
} // namespace

void fRegisterByteFileClasses() noexcept
{
    // Once: the depot's loader threads may read the resource types by the time a caller comes.
    static std::once_flag once;
    // The flag has a constexpr constructor, so it is ready even during static initialisation. A
    // caller that arrives while another thread registers waits until that is done.
    std::call_once(once, &fRegisterByteFileClassesOnce);
}
} // namespace Ekr
