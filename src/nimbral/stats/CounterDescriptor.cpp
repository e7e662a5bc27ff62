/*
 * Computes counter identifiers from text and fills the owning arrays with heap copies, so callers
 * keep their originals. Both Add methods hand the new element to Append, which takes ownership and
 * frees it when the array cannot grow.
 */
#include "nimbral/stats/CounterDescriptor.hpp"

#include "nimbral/base/Crc.hpp"

#include "vorn/base/NumberText.hpp"

namespace nimbral
{
CounterId CounterId::Of(const char* module, const char* name, U32 instance) noexcept
{
    Vorn::String text;
    // Both dots are written even when module or name is null, so the text keeps its three fields.
    text.Append(module ? module : "");
    text.Append('.');
    text.Append(name ? name : "");
    text.Append('.');
    char number[8];
    text.Append(Vorn::UInt16ToText(instance, number, sizeof(number), 10));
    CounterId id;
    id.hash = ComputeNameCrc(text.CStr());
    return id;
}

CounterDescriptor::CounterDescriptor(U32 counterKind, const char* moduleName, const char* counterName,
                                     U32 instanceNumber) noexcept
    : identifier(CounterId::Of(moduleName, counterName, instanceNumber)), kind(counterKind),
      instance(instanceNumber)
{
    module.Assign(moduleName ? moduleName : "");
    name.Assign(counterName ? counterName : "");
}

bool CounterDescriptorList::Add(const CounterDescriptor& descriptor) noexcept
{
    return Append(NewObject<CounterDescriptor>(descriptor));
}

void CounterDescriptorList::CopyTo(CounterDescriptorList& copy) const noexcept
{
    // The target is not cleared first; copies go after whatever it holds.
    for (U32 i = 0; i < GetCount(); ++i)
        copy.Add(*At(i));
}

bool CounterDataList::Add(const CounterDataBase& sample) noexcept
{
    // The copy is made as the concrete class, because one made as CounterDataBase would lose the
    // values.
    if (IsA<CounterDataDual>(sample))
        return Append(NewObject<CounterDataDual>(static_cast<const CounterDataDual&>(sample)));
    if (IsA<CounterDataSingle>(sample))
        return Append(NewObject<CounterDataSingle>(static_cast<const CounterDataSingle&>(sample)));
    return false;
}

void CounterDataList::CopyTo(CounterDataList& copy) const noexcept
{
    for (U32 i = 0; i < GetCount(); ++i)
        copy.Add(*At(i));
}
} // namespace nimbral
