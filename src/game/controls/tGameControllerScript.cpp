// The script class "GameController": scripts reach a player's controller through the player and
// ask it for actions and bindings, and the binding menu's texts and key capture; flags come back
// as 0 and 1.

#include "game/controls/tGameController.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Scripts pass signed integers while the controller takes unsigned indices. The conversion wraps,
// so -1 arrives as 4294967295. Profiles, actions and mouse buttons go through here; levels and
// keys do not, and keep their sign.
u32 fIndex(s32 value) noexcept
{
    // A negative profile or action reads as out of range.
    return static_cast<u32>(value);
}

// The form without a level exists as a separate function because a function pointer carries no
// default arguments. It leaves the choice of level to the controller.
s32 fHeld(tGameController& controller, s32 profile, s32 action)
{
    return controller.fButtonHeld(fIndex(profile), fIndex(action)) ? 1 : 0;
}
// The level is handed over unchanged, so a negative one stays negative.
s32 fHeldAt(tGameController& controller, s32 profile, s32 action, s32 level)
{
    return controller.fButtonHeld(fIndex(profile), fIndex(action), level) ? 1 : 0;
}
// Paired with fDownAt in the same way as the held functions; both are bound under one script name
// and told apart by their argument count.
s32 fDown(tGameController& controller, s32 profile, s32 action)
{
    return controller.fButtonDown(fIndex(profile), fIndex(action)) ? 1 : 0;
}
s32 fDownAt(tGameController& controller, s32 profile, s32 action, s32 level)
{
    return controller.fButtonDown(fIndex(profile), fIndex(action), level) ? 1 : 0;
}
s32 fUp(tGameController& controller, s32 profile, s32 action)
{
    return controller.fButtonUp(fIndex(profile), fIndex(action)) ? 1 : 0;
}
s32 fUpAt(tGameController& controller, s32 profile, s32 action, s32 level)
{
    return controller.fButtonUp(fIndex(profile), fIndex(action), level) ? 1 : 0;
}
// Hands out the address of the controller that fNullGameController refers to, not a new object.
// The script must not be given ownership of it.
tGameController* fScriptNull()
{
    return &tGameController::fNullGameController();
}
// The controller comes first in each of these wrappers and stands for the script object the method
// is called on, so a script passes only the profile, action and key.
s32 fScriptSetKeyboardBinding(tGameController& controller, s32 profile, s32 action, s32 key)
{
    return controller.fSetKeyboardBinding(fIndex(profile), fIndex(action), key) ? 1 : 0;
}
s32 fScriptGetKeyboardBinding(tGameController& controller, s32 profile, s32 action)
{
    return controller.fGetKeyboardBinding(fIndex(profile), fIndex(action));
}
s32 fScriptGetMouseBinding(tGameController& controller, s32 profile, s32 action)
{
    return controller.fGetMouseBinding(fIndex(profile), fIndex(action));
}
s32 fScriptGetGamepadBinding(tGameController& controller, s32 profile, s32 action)
{
    return controller.fGetGamepadBinding(fIndex(profile), fIndex(action));
}
// The result is meant to be compared with the GAMECONTROLLER_MODE_ constants set at the end of the
// export below.
s32 fScriptGetMode(tGameController& controller)
{
    return controller.fGetMode();
}
// Takes no controller and is therefore bound as a static function: both of its parameters come
// from the script, and it is called on the class.
tLocalizedString fScriptLocString(s32 profile, s32 action)
{
    return tGameController::fGameControlsLocString(fIndex(profile), fIndex(action));
}
// The declared return type converts the controller's result to tLocalizedString where needed. An
// ordinary function can rely on this, while the UI export's lambdas have to name the type
// themselves.
tLocalizedString fScriptKeyboardBinding(tGameController& controller, s32 profile, s32 action)
{
    return controller.fGameControlsKeyboardBinding(fIndex(profile), fIndex(action));
}
tLocalizedString fScriptKeyName(tGameController& controller, s32 key)
{
    return controller.fKeyboardButtonToAscii(key);
}
tLocalizedString fScriptMouseBinding(tGameController& controller, s32 profile, s32 action)
{
    return controller.fGameControlsMouseBinding(fIndex(profile), fIndex(action));
}
s32 fScriptCapture(tGameController& controller)
{
    return controller.fCaptureNextKeyPress() ? 1 : 0;
}
s32 fScriptCancelCapture(tGameController& controller)
{
    return controller.fCancelCaptureNextKeyPress() ? 1 : 0;
}
// Returns the controller's integer untouched, unlike the wrappers around it. Folding it to 0 or 1
// would lose which key was captured.
s32 fScriptCaptured(tGameController& controller)
{
    return controller.fGetKeyPressCaptured();
}
s32 fScriptCapturedMouse(tGameController& controller)
{
    return controller.fIsCapturedKeyAMouseButton() ? 1 : 0;
}
s32 fScriptLoadDefaults(tGameController& controller)
{
    return controller.fLoadDefaultGameControlsBindings() ? 1 : 0;
}
// Bound as "RevertGameControlsBindingsChanges", while movies call the same controller function as
// "RevertGameControlsBindings". Renaming one side leaves the other as it is.
s32 fScriptRevert(tGameController& controller)
{
    return controller.fRevertGameControlsBindings() ? 1 : 0;
}
// Scripts know this as "SaveKeyBindingsLocalAppData" and movies as "SaveGameControlsBindings";
// both end in the same controller call.
s32 fScriptSave(tGameController& controller)
{
    return controller.fSaveGameControlsBindings() ? 1 : 0;
}
s32 fScriptGamepadConnected(tGameController& controller)
{
    return controller.fGamepadConnected() ? 1 : 0;
}
// The stick is returned by value as a vector, so a script can keep or change its copy without
// touching the controller.
Math::tVec2f fScriptMoveStick(tGameController& controller, s32 profile)
{
    return controller.fMoveStick(fIndex(profile));
}
Math::tVec2f fScriptMoveStickAt(tGameController& controller, s32 profile, s32 level)
{
    return controller.fMoveStick(fIndex(profile), level);
}
Math::tVec2f fScriptAimStick(tGameController& controller, s32 profile)
{
    return controller.fAimStick(fIndex(profile));
}
Math::tVec2f fScriptAimStickAt(tGameController& controller, s32 profile, s32 level)
{
    return controller.fAimStick(fIndex(profile), level);
}
// The menu stick takes no profile, so this form has no script arguments at all and is registered
// with a count of 0.
Math::tVec2f fScriptMenuStick(tGameController& controller)
{
    return controller.fMenuStick();
}
Math::tVec2f fScriptMenuStickAt(tGameController& controller, s32 level)
{
    return controller.fMenuStick(level);
}
// The UI mouse functions exist only in the form with a level, so they are bound with fFunc and
// scripts must always pass one.
Math::tVec2f fScriptUIMousePos(tGameController& controller, s32 level)
{
    return controller.fUIMousePos(level);
}
Math::tVec2f fScriptUIMouseDelta(tGameController& controller, s32 level)
{
    return controller.fUIMouseDelta(level);
}
// The button is treated as an index, so a negative button turns into a very large number instead
// of reaching the controller as a negative.
s32 fScriptUIMouseHeld(tGameController& controller, s32 button, s32 level)
{
    return controller.fUIMouseHeld(fIndex(button), level) ? 1 : 0;
}
s32 fScriptUIMouseClicked(tGameController& controller, s32 button, s32 level)
{
    return controller.fUIMouseClicked(fIndex(button), level) ? 1 : 0;
}
} // namespace

void tGameController::fExportScriptInterface(tScriptVm& vm)
{
    // The class is bound without a constructor, so scripts cannot create a controller. They get
    // one from the player or from NullGameController.
    tScriptClass<tGameController, tScriptNoConstructor<tGameController>> binder(vm.fVm());
    // The number after each overload counts the script's arguments without the controller, and
    // must be one less than the wrapper's parameter count. ButtonHeld(0, 3) has two and runs
    // fHeld; ButtonHeld(0, 3, 1) has three and runs fHeldAt. Two overloads of one name need
    // different counts to be told apart.
    binder.fOverload("ButtonHeld", &fHeld, 2)
        .fOverload("ButtonHeld", &fHeldAt, 3)
        .fOverload("ButtonDown", &fDown, 2)
        .fOverload("ButtonDown", &fDownAt, 3)
        .fOverload("ButtonUp", &fUp, 2)
        .fOverload("ButtonUp", &fUpAt, 3)
        .fOverload("MoveStick", &fScriptMoveStick, 1)
        .fOverload("MoveStick", &fScriptMoveStickAt, 2)
        .fOverload("AimStick", &fScriptAimStick, 1)
        .fOverload("AimStick", &fScriptAimStickAt, 2)
        .fOverload("MenuStick", &fScriptMenuStick, 0)
        .fOverload("MenuStick", &fScriptMenuStickAt, 1)
        .fFunc("UIMousePos", &fScriptUIMousePos)
        .fFunc("UIMouseClicked", &fScriptUIMouseClicked)
        .fFunc("UIMouseDelta", &fScriptUIMouseDelta)
        .fFunc("UIMouseHeld", &fScriptUIMouseHeld)
        .fStaticFunc("NullGameController", &fScriptNull)
        .fStaticFunc("GameControlsLocString", &fScriptLocString)
        .fFunc("GameControlsKeyboardBinding", &fScriptKeyboardBinding)
        .fFunc("KeyboardtButtonToAscii", &fScriptKeyName)
        .fFunc("GameControlsMouseBinding", &fScriptMouseBinding)
        .fFunc("CaptureNextKeyPress", &fScriptCapture)
        .fFunc("CancelCaptureNextKeyPress", &fScriptCancelCapture)
        .fFunc("GetKeyPressCaptured", &fScriptCaptured)
        .fFunc("IsCapturedKeyAMouseButton", &fScriptCapturedMouse)
        .fFunc("LoadDefaultGameControlsBindings", &fScriptLoadDefaults)
        .fFunc("RevertGameControlsBindingsChanges", &fScriptRevert)
        .fFunc("SaveKeyBindingsLocalAppData", &fScriptSave)
        .fFunc("GamepadConnected", &fScriptGamepadConnected)
        .fFunc("SetKeyboardBinding", &fScriptSetKeyboardBinding)
        .fFunc("GetKeyboardBinding", &fScriptGetKeyboardBinding)
        .fFunc("GetMouseBinding", &fScriptGetMouseBinding)
        .fFunc("GetGamepadBinding", &fScriptGetGamepadBinding)
        .fFunc("GetMode", &fScriptGetMode);
    // The class is published under its script name once all its functions have been added.
    vm.fRootTable().fBind("GameController", binder);
    // These take their values from the same cMode constants the C++ code uses, so scripts can test
    // GetMode by name and follow along if the numbers change.
    vm.fConstTable()
        .fSetInt("GAMECONTROLLER_MODE_KEYBOARDMOUSE", cModeKeyboardMouse)
        .fSetInt("GAMECONTROLLER_MODE_GAMEPAD", cModeGamepad);
}
} // namespace Gav
