// The UI's view of the controllers: the key-binding menu calls a player's controller (handed
// out as the player's "gamecontroller") for names, bindings, capture and mouse settings; movies
// turn action numbers into the relay's event codes through the global
// "GameControllerTranslator"; and the options read a user profile's inversion per control
// profile. Numbers arrive as 32-bit integers (the sensitivity as a float); flags go back as 0
// and 1.

#include "game/controls/tGameController.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/profile/tUserProfile.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Carries the translator's UI class; the one instance is what movies call.
struct tGameControllerTranslator
{
};
tGameControllerTranslator gTranslator;

// Each registered controller function reaches its object through here. The cast checks nothing, so
// `instance` must be a non-null pointer that was a tGameController* when it became void*; a
// pointer to another type in the hierarchy could carry a different address.
tGameController& fController(void* instance)
{
    return *static_cast<tGameController*>(instance);
}

// A negative profile or action reads as out of range.
u32 fNextIndex(tFuiFunctionArgs& args) noexcept
{
    // The cast wraps modulo 2^32, so -1 becomes 4294967295 and a single upper-bound comparison
    // covers both ends of the range. Every call also moves `args` on by one argument, so the order
    // of calls decides which argument is which.
    return static_cast<u32>(args.fNextInt());
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing and must return
// exactly s32. A lambda that returned bool would not convert to this pointer type.
tDataStoreFunction fInt(const char* name, s32 (*function)(tGameController&, tFuiFunctionArgs&))
{
    // The pointer is captured by value because the closure is called long after fInt has returned;
    // a captured reference to the parameter would dangle by then.
    return {name, tDataStoreFunction::tIntFunction([function](void* instance, tFuiFunctionArgs& args)
                                                   { return function(fController(instance), args); })};
}

// The text counterpart of fInt. The lambda's return type must be exactly tLocalizedString, since a
// lambda converts to a function pointer only when the types match, even if its result could itself
// be converted.
tDataStoreFunction fText(const char* name, tLocalizedString (*function)(tGameController&, tFuiFunctionArgs&))
{
    return {name, tDataStoreFunction::tTextFunction([function](void* instance, tFuiFunctionArgs& args)
                                                    { return function(fController(instance), args); })};
}

// For calls that hand nothing back to the movie. A setter bound this way gives the caller no sign
// of whether the value was taken.
tDataStoreFunction fVoid(const char* name, void (*function)(tGameController&, tFuiFunctionArgs&))
{
    return {name, tDataStoreFunction::tVoidFunction([function](void* instance, tFuiFunctionArgs& args)
                                                    { function(fController(instance), args); })};
}

// Gives a bool result the s32 type that fInt's function pointer demands; returning the bool
// directly from one of the lambdas would not compile.
s32 fFlag(bool value) noexcept
{
    return value ? 1 : 0;
}
} // namespace

// Registers two classes with the data store. The translator gets its single global instance here,
// while the controller class gets only its functions, since each instance is a player's own
// controller. The user profile's class is registered at the end.
void tGameController::fExportFuiInterface()
{
    using tArgs = tFuiFunctionArgs;
    using tCtl = tGameController;
    tFuiDataStore& store = tFuiDataStore::fInstance();

    // This function ignores the instance pointer and needs no controller, which is why it is built
    // directly and not through fInt, whose wrapper would cast the translator to a tGameController.
    store.fRegisterClass(cTranslatorDataStoreName)
        .fAddFunction({"EventInputCode",
                       tDataStoreFunction::tIntFunction([](void*, tArgs& args)
                                                        { return fEventInputCode(args.fNextInt()); })});
    // The store is given the address of a namespace-scope object, so the pointer stays good until
    // static destruction. The class name must be the one registered just above.
    store.fAddInstance("GameControllerTranslator", cTranslatorDataStoreName, &gTranslator);

    // Lambdas that leave tCtl& unnamed give the same answer for every controller, yet they still
    // go through fController and so still need a real instance. The explicit casts to s32 and
    // tLocalizedString fix the lambda's deduced return type to the one the helper expects.
    store.fRegisterClass(cDataStoreName)
        .fAddFunction(fInt("GameControlsCount", [](tCtl&, tArgs&) { return static_cast<s32>(cActionCount); }))
        .fAddFunction(fText("GameControlsLocString",
                            [](tCtl&, tArgs& args)
                            {
                                // The profile is read in its own statement because C++ does not
                                // fix the order in which a call's arguments are evaluated. With
                                // both reads inside the call, the profile and the action could be
                                // swapped.
                                const u32 profile = fNextIndex(args);
                                return fGameControlsLocString(profile, fNextIndex(args));
                            }))
        .fAddFunction(fText("GameControlsKeyboardBinding",
                            [](tCtl& ctl, tArgs& args)
                            {
                                const u32 profile = fNextIndex(args);
                                // The explicit tLocalizedString sets the lambda's return type.
                                // Only one read of `args` is left inside the call, so its order is
                                // settled.
                                return tLocalizedString(
                                    ctl.fGameControlsKeyboardBinding(profile, fNextIndex(args)));
                            }))
        .fAddFunction(fText("GameControlsMouseBinding",
                            [](tCtl& ctl, tArgs& args)
                            {
                                const u32 profile = fNextIndex(args);
                                return ctl.fGameControlsMouseBinding(profile, fNextIndex(args));
                            }))
        .fAddFunction(
            fInt("CaptureNextKeyPress", [](tCtl& ctl, tArgs&) { return fFlag(ctl.fCaptureNextKeyPress()); }))
        .fAddFunction(fInt("CancelCaptureNextKeyPress",
                           [](tCtl& ctl, tArgs&) { return fFlag(ctl.fCancelCaptureNextKeyPress()); }))
        .fAddFunction(
            fInt("GetKeyPressCaptured", [](tCtl& ctl, tArgs&) { return ctl.fGetKeyPressCaptured(); }))
        .fAddFunction(fInt("IsCapturedKeyAMouseButton",
                           [](tCtl& ctl, tArgs&) { return fFlag(ctl.fIsCapturedKeyAMouseButton()); }))
        .fAddFunction(fInt("LoadDefaultGameControlsBindings",
                           [](tCtl& ctl, tArgs&) { return fFlag(ctl.fLoadDefaultGameControlsBindings()); }))
        .fAddFunction(fInt("SaveGameControlsBindings",
                           [](tCtl& ctl, tArgs&) { return fFlag(ctl.fSaveGameControlsBindings()); }))
        .fAddFunction(fInt("RevertGameControlsBindings",
                           [](tCtl& ctl, tArgs&) { return fFlag(ctl.fRevertGameControlsBindings()); }))
        .fAddFunction(
            fVoid("ClearGameControlsBindings", [](tCtl& ctl, tArgs&) { ctl.fClearGameControlsBindings(); }))
        .fAddFunction(fText("KeyboardtButtonToAscii", [](tCtl& ctl, tArgs& args)
                            { return tLocalizedString(ctl.fKeyboardButtonToAscii(args.fNextInt())); }))
        .fAddFunction(fInt("SetKeyboardBinding",
                           [](tCtl& ctl, tArgs& args)
                           {
                               // Three arguments are taken in the order profile, action, key: a
                               // movie passing 0, 5, 30 sets key 30 for action 5 of profile 0. The
                               // first two need their own statements; the last may stay in the
                               // call.
                               const u32 profile = fNextIndex(args);
                               const u32 action = fNextIndex(args);
                               // The key stays signed, unlike the two indices, so a negative key
                               // reaches the controller as it was passed.
                               return fFlag(ctl.fSetKeyboardBinding(profile, action, args.fNextInt()));
                           }))
        .fAddFunction(fInt("GetKeyboardBinding",
                           [](tCtl& ctl, tArgs& args)
                           {
                               const u32 profile = fNextIndex(args);
                               return ctl.fGetKeyboardBinding(profile, fNextIndex(args));
                           }))
        .fAddFunction(fVoid("SetMouseBinding",
                            [](tCtl& ctl, tArgs& args)
                            {
                                const u32 profile = fNextIndex(args);
                                const u32 action = fNextIndex(args);
                                // Nothing is returned to the movie here, whereas the keyboard
                                // setter reports a flag. A caller that needs to know the outcome
                                // can read the binding back with GetMouseBinding.
                                ctl.fSetMouseBinding(profile, action, args.fNextInt());
                            }))
        .fAddFunction(fInt("GetMouseBinding",
                           [](tCtl& ctl, tArgs& args)
                           {
                               const u32 profile = fNextIndex(args);
                               return ctl.fGetMouseBinding(profile, fNextIndex(args));
                           }))
        .fAddFunction(fInt("GetGamepadBinding",
                           [](tCtl& ctl, tArgs& args)
                           {
                               // Reads in the same order as the keyboard and mouse getters, so a
                               // movie can pass the same profile and action to all three.
                               const u32 profile = fNextIndex(args);
                               return ctl.fGetGamepadBinding(profile, fNextIndex(args));
                           }))
        .fAddFunction(fInt("IsUsingGamePad", [](tCtl& ctl, tArgs&) { return fFlag(ctl.fIsUsingGamePad()); }))
        .fAddFunction(fInt("GamepadButtonToIndex", [](tCtl&, tArgs& args)
                           { return tCtl::fGamepadButtonToIndex(static_cast<u32>(args.fNextInt())); }))
        .fAddFunction(fInt("GamepadIndexToButton", [](tCtl&, tArgs& args)
                           { return static_cast<s32>(tCtl::fGamepadIndexToButton(fNextIndex(args))); }))
        .fAddFunction(fVoid("SetMouseInverted",
                            [](tCtl& ctl, tArgs& args)
                            {
                                const u32 profile = fNextIndex(args);
                                // Any non-zero number turns inversion on, so 2 or -1 counts the
                                // same as 1.
                                ctl.fSetMouseInverted(profile, args.fNextInt() != 0);
                            }))
        .fAddFunction(fInt("GetMouseInverted", [](tCtl& ctl, tArgs& args)
                           { return fFlag(ctl.fGetMouseInverted(fNextIndex(args))); }))
        .fAddFunction(fVoid("SetMouseSensitivity",
                            [](tCtl& ctl, tArgs& args)
                            {
                                // The profile must be consumed first, or the float read below
                                // would take the profile's argument.
                                const u32 profile = fNextIndex(args);
                                f32 value = 0.0f;
                                // The sensitivity is set only when a float was really read.
                                // Without this test a failed read would pass on the 0.0f from the
                                // initialiser; as it is, the controller keeps its present value.
                                if (args.fNextFloat(value))
                                {
                                    ctl.fSetMouseSensitivity(profile, value);
                                }
                            }))
        .fAddFunction({"GetMouseSensitivity",
                       tDataStoreFunction::tFloatFunction(
                           [](void* instance, tArgs& args)
                           { return fController(instance).fGetMouseSensitivity(fNextIndex(args)); })});

    // The profile's class, whose inversion and south-paw bits the controller reads.
    tUserProfile::fExportFuiInterface();
}
} // namespace Gav
