/*
 * Makes logic events and their contexts usable from Squirrel scripts, through small free functions
 * bound as properties and methods. A script constructs a context of one kind, puts it into an
 * event with an id by `Setup`, and on the receiving side turns the event's general context back
 * into its kind with `Convert`. Both of these go through `fScriptEventContext`, which finds the
 * native context inside a script object.
 */
#include "engine/scene/events/LogicEventScriptExports.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
s32 fLogicEventId(tLogicEvent& event)
{
    // Scripts see the id as signed: 0x80000000 reads as -2147483648, and the cast back in
    // `Construct` and `Setup` gives the same id again.
    return static_cast<s32>(event.mId);
}

tLogicEvent fLogicEventConstruct(s32 id)
{
    return tLogicEvent(static_cast<u32>(id));
}

tEventContext* fLogicEventContext(tLogicEvent& event)
{
    return event.mContext.fNative();
}

void fLogicEventSetup(tLogicEvent& event, s32 id, const tScriptObject& context)
{
    event.mId = static_cast<u32>(id);
    // The reference is made from both the script object and the native pointer found in it.
    event.mContext = tScriptInstanceRef<tEventContext>(context, fScriptEventContext(context));
}

// "Convert": the same native context as kind T without owning it, or an instance with no
// native object.
template <typename T>
T* fContextConvert(const tScriptObject& context)
{
    return fEventContextCast<T>(fScriptEventContext(context));
}

// The parameter takes its type from the kind's `mValue`, so T cannot be deduced and has to be
// named, as `fContextCommon` does.
template <typename T>
T fContextConstruct(const decltype(T::mValue)& value)
{
    return T(value);
}

tStringPtr fStringContextValue(tStringEventContext& context)
{
    return context.mValue;
}
void fStringContextSetValue(tStringEventContext& context, const tStringPtr& value)
{
    context.mValue = value;
}
s32 fIntContextValue(tIntEventContext& context)
{
    return context.mValue;
}
void fIntContextSetValue(tIntEventContext& context, s32 value)
{
    context.mValue = value;
}
bool fBoolContextValue(tBoolEventContext& context)
{
    return context.mValue;
}
tScriptObject fObjectContextValue(tObjectEventContext& context)
{
    return context.mValue;
}
void fObjectContextSetValue(tObjectEventContext& context, const tScriptObject& value)
{
    context.mValue = value;
}
// Returns a copy, so changing a component in a script leaves the context as it was.
Math::tVec3f fVec3fContextValue(tVec3fEventContext& context)
{
    return context.mValue;
}

// Takes the binder by reference, which is why the export function keeps each one in a named local
// instead of passing a temporary.
template <typename T>
tScriptClass<T>& fContextCommon(tScriptClass<T>& binder)
{
    return binder.fStaticFunc("Construct", &fContextConstruct<T>).fStaticFunc("Convert", &fContextConvert<T>);
}
} // namespace

// Tries the base class and then the kinds one by one, as each is bound as a script class of its
// own. A new kind has to be added here as well as to the export, or `Setup` and `Convert` will not
// find its native context. An object of none of these classes gives null.
tEventContext* fScriptEventContext(const tScriptObject& object) noexcept
{
    if (tEventContext* context = fScriptInstancePointer<tEventContext>(object))
    {
        return context;
    }
    if (tEventContext* context = fScriptInstancePointer<tStringEventContext>(object))
    {
        return context;
    }
    if (tEventContext* context = fScriptInstancePointer<tIntEventContext>(object))
    {
        return context;
    }
    if (tEventContext* context = fScriptInstancePointer<tBoolEventContext>(object))
    {
        return context;
    }
    if (tEventContext* context = fScriptInstancePointer<tObjectEventContext>(object))
    {
        return context;
    }
    return fScriptInstancePointer<tVec3fEventContext>(object);
}

void fExportLogicEvents(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptRootTable& root = vm.fRootTable();
    root.fBind("LogicEvent", tScriptClass<tLogicEvent>(sq)
                                 .fStaticFunc("Construct", &fLogicEventConstruct)
                                 .fProp("Id", &fLogicEventId)
                                 .fProp("Context", &fLogicEventContext)
                                 .fFunc("Setup", &fLogicEventSetup));
    // Bound without members: a script can hold and pass on such a context, but needs `Convert` to
    // read its value.
    root.fBind("EventContext", tScriptClass<tEventContext>(sq));

    tScriptClass<tStringEventContext> strings(sq);
    root.fBind("StringEventContext",
               fContextCommon(strings).fProp("String", &fStringContextValue, &fStringContextSetValue));
    tScriptClass<tIntEventContext> ints(sq);
    root.fBind("IntEventContext", fContextCommon(ints).fProp("Int", &fIntContextValue, &fIntContextSetValue));
    tScriptClass<tBoolEventContext> bools(sq);
    // Bound without a setter, like `Vec3f` below, so a script fixes the value in `Construct`.
    root.fBind("BoolEventContext", fContextCommon(bools).fProp("Bool", &fBoolContextValue));
    tScriptClass<tObjectEventContext> objects(sq);
    root.fBind("ObjectEventContext",
               fContextCommon(objects).fProp("Object", &fObjectContextValue, &fObjectContextSetValue));
    tScriptClass<tVec3fEventContext> vectors(sq);
    root.fBind("Vec3fEventContext", fContextCommon(vectors).fProp("Vec3f", &fVec3fContextValue));
}
} // namespace Ekr
