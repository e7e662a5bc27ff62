/*
 * Makes the store and its offers, collections and purchases callable by name from the user
 * interface. The small templates at the top wrap a getter into a data-store function that turns
 * the untyped instance back into its class, pulls any arguments from the call in order and
 * converts the result to text, string, integer or object. Each export function then registers a
 * class name with its list of such functions. Questions about a player go through one process-wide
 * lookup hook, which has to be installed before they can answer anything but 0.
 */
#include "game/uidata/tStore.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <string>

namespace Gav
{
namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tDataStoreObject;
using Ekr::tFuiFunctionArgs;

// The cast is unchecked, so the instance must really be a T. That holds as long as an object is
// handed out under the same class name its functions were registered with.
template <typename T>
T& fThis(void* instance)
{
    return *static_cast<T*>(instance);
}

// T and the type name are not checked against each other here: a tStoreOffer pointer passed with
// another class's name would later be cast to the wrong type by fThis.
template <typename T>
tDataStoreObject fObject(T* instance, const char* typeName)
{
    return Ekr::tFuiDataStore::fInstance().fObject(instance, typeName);
}

template <typename T, typename tGet>
tDataStoreFunction fText(const char* name, tGet get)
{
    // The getter is captured by value because the stored function is called long after this helper
    // has returned.
    return {name, tDataStoreFunction::tTextFunction([get](void* instance, tFuiFunctionArgs&)
                                                    { return get(fThis<T>(instance)); })};
}

template <typename T, typename tGet>
tDataStoreFunction fString(const char* name, tGet get)
{
    // The result is copied into a std::string, so a getter may return a string view or anything
    // else a string can be built from.
    return {name, tDataStoreFunction::tStringFunction([get](void* instance, tFuiFunctionArgs&)
                                                      { return std::string(get(fThis<T>(instance))); })};
}

template <typename T, typename tGet>
tDataStoreFunction fInt(const char* name, tGet get)
{
    // Flags travel as integers too: a getter returning true reaches the interface as 1 and false
    // as 0. Unlike the text and string wrappers, this one passes the arguments on to the getter.
    return {name, tDataStoreFunction::tIntFunction([get](void* instance, tFuiFunctionArgs& args)
                                                   { return static_cast<Ekr::s32>(get(fThis<T>(instance), args)); })};
}

template <typename T, typename tGet>
tDataStoreFunction fInstance(const char* name, const char* typeName, tGet get)
{
    // Only the pointer of typeName is captured, so the name must live as long as the registration;
    // the string literals used below do.
    return {name, tDataStoreFunction::tObjectFunction(
                      [get, typeName](void* instance, tFuiFunctionArgs& args)
                      { return fObject(get(fThis<T>(instance), args), typeName); })};
}

// The player at the index of the application's list, through the hook the game installs.
std::function<tStoreCustomer*(Ekr::s32)>& fPlayerAt()
{
    // A function-local static is built on first use, so the hook can be set from other static
    // initialisation without depending on its order. It starts empty.
    static std::function<tStoreCustomer*(Ekr::s32)> find;
    return find;
}

tStoreCustomer* fPlayer(tFuiFunctionArgs& args)
{
    // The index is read before the hook is tested, so the call's argument is consumed either way.
    // Without a hook the player is null, and the availability questions then answer 0.
    const Ekr::s32 index = args.fNextInt();
    return fPlayerAt() ? fPlayerAt()(index) : nullptr;
}

// Shared by both exports below, so the offer class has the same functions whichever one registers
// it. TokenPrice passes on the raw number, which is -1 for an offer without a token price;
// HasTokenPrice tells the two cases apart.
void fExportOffer()
{
    using tOffer = tStoreOffer;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tStoreOffer")
        .fAddFunction(fString<tOffer>("RowName", [](tOffer& o) { return o.fRowName().fView(); }))
        .fAddFunction(fText<tOffer>("Name", [](tOffer& o) { return o.fName(); }))
        .fAddFunction(fText<tOffer>("Description", [](tOffer& o) { return o.fDescription(); }))
        .fAddFunction(fString<tOffer>("PreviewPath", [](tOffer& o) { return o.fPreviewPath().fView(); }))
        .fAddFunction(fInt<tOffer>("HasExternalOffer", [](tOffer& o, tFuiFunctionArgs&) { return o.fHasExternalOffer(); }))
        .fAddFunction(fInt<tOffer>("HasTokenPrice", [](tOffer& o, tFuiFunctionArgs&) { return o.fHasTokenPrice(); }))
        .fAddFunction(fText<tOffer>("DisplayPrice", [](tOffer& o) { return o.fDisplayPrice(); }))
        .fAddFunction(fText<tOffer>("ListPrice", [](tOffer& o) { return o.fListPrice(); }))
        .fAddFunction(fInt<tOffer>("TokenPrice", [](tOffer& o, tFuiFunctionArgs&) { return o.fTokenPrice(); }))
        .fAddFunction(fInt<tOffer>("HasHeroIndex", [](tOffer& o, tFuiFunctionArgs&) { return o.fHasHeroIndex(); }))
        .fAddFunction(fString<tOffer>("HeroIndex", [](tOffer& o) { return o.fHeroIndex().fView(); }))
        .fAddFunction(fString<tOffer>("FeaturedPath", [](tOffer& o) { return o.fFeaturedPath().fView(); }))
        .fAddFunction(fInt<tOffer>("IsOnSale", [](tOffer& o, tFuiFunctionArgs&) { return o.fIsOnSale(); }))
        .fAddFunction(fText<tOffer>("SalesText1", [](tOffer& o) { return o.fSalesText1(); }))
        .fAddFunction(fText<tOffer>("SalesText2", [](tOffer& o) { return o.fSalesText2(); }))
        .fAddFunction(fString<tOffer>("SalesPath1", [](tOffer& o) { return o.fSalesPath1().fView(); }))
        .fAddFunction(fString<tOffer>("SalesPath2", [](tOffer& o) { return o.fSalesPath2().fView(); }))
        .fAddFunction(fInt<tOffer>("IsAvailable", [](tOffer& o, tFuiFunctionArgs&) { return o.fIsAvailable(); }))
        .fAddFunction(fInt<tOffer>("IsFeatured", [](tOffer& o, tFuiFunctionArgs&) { return o.fIsFeatured(); }))
        .fAddFunction(fInt<tOffer>("IsAvailableToPlayer", [](tOffer& o, tFuiFunctionArgs& args)
                                   { return o.fIsAvailableFor(fPlayer(args)); }))
        .fAddFunction(fInt<tOffer>("IsFeaturedForPlayer", [](tOffer& o, tFuiFunctionArgs& args)
                                   { return o.fIsFeaturedFor(fPlayer(args)); }));
}
} // namespace

// Registers the offer class alone, without the store, collection and purchase classes.
void tStoreOffer::fExportFuiInterface()
{
    fExportOffer();
}

// Replaces the hook for the whole process, not for one store. Passing an empty function removes
// it, after which IsAvailableToPlayer and IsFeaturedForPlayer answer 0 for every index.
void tStore::fSetPlayerLookup(std::function<tStoreCustomer*(Ekr::s32)> find)
{
    fPlayerAt() = std::move(find);
}

// Registers the four classes that refer to each other by name. The names given to fInstance, such
// as "tStoreOffer" for a collection's Offer, must match those passed to fRegisterClass, so a
// rename has to change both.
void tStore::fExportFuiInterface()
{
    fExportOffer();
    using tCollection = tStoreOfferCollection;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tStoreOfferCollection")
        .fAddFunction(fString<tCollection>("RowName", [](tCollection& c) { return c.fRowName().fView(); }))
        .fAddFunction(fText<tCollection>("Name", [](tCollection& c) { return c.fName(); }))
        .fAddFunction(fString<tCollection>("PreviewPath", [](tCollection& c) { return c.fPreviewPath().fView(); }))
        .fAddFunction(fInt<tCollection>("HasSectionTag", [](tCollection& c, tFuiFunctionArgs& args)
                                        { return c.fHasSectionTag(args.fNextStringPtr()); }))
        .fAddFunction(fInt<tCollection>("OfferCount", [](tCollection& c, tFuiFunctionArgs&) { return c.fOfferCount(); }))
        .fAddFunction(fInstance<tCollection>("Offer", "tStoreOffer", [](tCollection& c, tFuiFunctionArgs& args)
                                             { return c.fOffer(args.fNextInt()); }));
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tStorePurchase")
        .fAddFunction(fInt<tStorePurchase>("IsFinished", [](tStorePurchase& p, tFuiFunctionArgs&) { return p.fIsFinished(); }))
        .fAddFunction(fInt<tStorePurchase>("IsSuccessful", [](tStorePurchase& p, tFuiFunctionArgs&)
                                           { return p.fIsSuccessful(); }));
    // The collection lookups lose their const because fThis and the collection getters work on a
    // plain tCollection. The two clearing functions are built by hand as void functions, since the
    // helpers above all wrap a getter with a result.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tStore")
        .fAddFunction(fInt<tStore>("OfferCollectionCount", [](tStore& s, tFuiFunctionArgs&)
                                   { return s.fOfferCollectionCount(); }))
        .fAddFunction(fInstance<tStore>("OfferCollection", "tStoreOfferCollection", [](tStore& s, tFuiFunctionArgs& args)
                                        { return const_cast<tCollection*>(s.fOfferCollection(args.fNextInt())); }))
        .fAddFunction(fInstance<tStore>("OfferCollectionByKey", "tStoreOfferCollection",
                                        [](tStore& s, tFuiFunctionArgs& args)
                                        { return const_cast<tCollection*>(s.fOfferCollectionByKey(args.fNextStringPtr())); }))
        .fAddFunction(fInstance<tStore>("FindStoreOffer", "tStoreOffer", [](tStore& s, tFuiFunctionArgs& args)
                                        { return s.fFindStoreOffer(args.fNextStringPtr()); }))
        .fAddFunction(fInstance<tStore>("FindUpsellForStoreOffer", "tStoreOffer", [](tStore& s, tFuiFunctionArgs& args)
                                        { return s.fFindUpsellForStoreOffer(args.fNextStringPtr()); }))
        .fAddFunction(fInt<tStore>("IsOfferNew", [](tStore& s, tFuiFunctionArgs& args)
                                   { return s.fIsOfferNew(args.fNextStringPtr()); }))
        .fAddFunction({"ClearOfferIsNew", tDataStoreFunction::tVoidFunction(
                                              [](void* instance, tFuiFunctionArgs& args)
                                              { fThis<tStore>(instance).fClearOfferIsNew(args.fNextStringPtr()); })})
        .fAddFunction(fInstance<tStore>("CurrentPurchase", "tStorePurchase", [](tStore& s, tFuiFunctionArgs&)
                                        { return s.fCurrentPurchase(); }))
        .fAddFunction({"ClearCurrentPurchase", tDataStoreFunction::tVoidFunction(
                                                   [](void* instance, tFuiFunctionArgs&)
                                                   { fThis<tStore>(instance).fClearCurrentPurchase(); })})
        .fAddFunction(fInt<tStore>("IsAvailable", [](tStore& s, tFuiFunctionArgs&) { return s.fIsAvailable(); }));
}
} // namespace Gav
