/*
 * Defines the type descriptors of void and the plain number types, then hands their accessors to a
 * registration object. Each type needs both a macro line, which defines its accessor, and an entry
 * in the list.
 */
#include "engine/rtti/tDescribe.hpp"

namespace Ekr::Rtti
{
// The descriptor is a local static, built on the first call, so code running during static
// initialisation can ask for it whatever the order of the source files.
#define EKR_RTTI_DEFINE_BUILT_IN(type, size, align, source)                                                  \
    template <>                                                                                              \
    const tClassDescriptor& tDescribe<type>::fDescriptor()                                                   \
    {                                                                                                        \
        static tNeverDestroyed<tClassDescriptor> sDescriptor(size, align, source, tBuiltIn<type>::cName, 1,  \
                                                             0, nullptr, nullptr);                           \
        return sDescriptor.fGet();                                                                           \
    }

// void has no size, so it is entered as 0 bytes with alignment 1. Further down, char takes its
// class id from u8, while s8 gets its own.
EKR_RTTI_DEFINE_BUILT_IN(void, 0, 1, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(u8, 1, 1, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(char, 1, 1, tClassIdSource::fSharedWith(&fDescriptorOf<u8>))
EKR_RTTI_DEFINE_BUILT_IN(s8, 1, 1, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(u16, 2, 2, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(s16, 2, 2, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(u32, 4, 4, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(s32, 4, 4, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(f32, 4, 4, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(u64, 8, 8, tClassIdSource::fRunTime())
EKR_RTTI_DEFINE_BUILT_IN(f64, 8, 8, tClassIdSource::fRunTime())
#undef EKR_RTTI_DEFINE_BUILT_IN

namespace
{
// The built-in types are registered before the entry point like the described classes.
constexpr tDescriptorAccessor cBuiltIns[] = {
    &fDescriptorOf<void>, &fDescriptorOf<u8>,  &fDescriptorOf<char>, &fDescriptorOf<s8>,
    &fDescriptorOf<u16>,  &fDescriptorOf<s16>, &fDescriptorOf<u32>,  &fDescriptorOf<s32>,
    &fDescriptorOf<f32>,  &fDescriptorOf<u64>, &fDescriptorOf<f64>,
};
// Constructed during static initialisation; it passes on accessors, not finished descriptors.
const tRegistration cRegistration(cBuiltIns);
} // namespace
} // namespace Ekr::Rtti
