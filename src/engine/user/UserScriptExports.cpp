// The users' script class "User" (after the typed values' class under that name) and the
// users' classes of the UI's data store.

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
namespace
{
// The yes/no answers of the typed values reach scripts as the integers 1 and 0.
s32 fValueIsSet(tDataValue& value)
{
    return value.fIsSet() ? 1 : 0;
}
std::string fValueToString(tDataValue& value)
{
    return value.fToText();
}
f32 fValueToFloat(tDataValue& value)
{
    return value.fToFloat();
}
tLocalizedString fValueToTimeString(tDataValue& value)
{
    return value.fToTimeText();
}
s32 fValueToInt(tDataValue& value)
{
    return value.fToInt();
}

// Hands the script a copy of the name, so a script's value does not refer into the user.
tLocalizedString fUserGamerTag(tUser& user)
{
    return user.fGamerTag();
}
u64 fUserId(tUser& user)
{
    return user.fInfo().mUserId;
}
// True for any sign-in state but 0, so a guest counts as signed in too.
s32 fUserSignedIn(tUser& user)
{
    return user.fSignedIn() ? 1 : 0;
}
// Asks about the sign-in state, not tUser::fIsGuest, which is a separate question: a local
// development guest is not looked up here.
s32 fUserIsGuest(tUser& user)
{
    return user.fSignedInAsGuest() ? 1 : 0;
}
s32 fUserSignedInOnline(tUser& user)
{
    return user.fSignedInOnline() ? 1 : 0;
}
s32 fUserIsOnlineEnabled(tUser& user)
{
    return user.fIsOnlineEnabled() ? 1 : 0;
}
// Unlike the sign-in queries, this and the next two return a bool, so a script that needs a number
// has to convert it.
bool fUserHasPrivilege(tUser& user, s32 privilege)
{
    return user.fPlatformHasPrivilege(privilege);
}
bool fUserIsLocal(tUser& user)
{
    return user.fIsLocal();
}
bool fUserIsInActiveParty(tUser& user)
{
    return user.fPlatformIsInActiveParty();
}
s32 fUserInputFilterLevel(tUser& user)
{
    return user.fInputFilterLevel();
}
// Returns the level after the increment: from 0 the script receives 1, which it can later hand to
// DecInputFilterLevel to get back to 0.
s32 fUserIncInputFilterLevel(tUser& user)
{
    return user.fIncInputFilterLevel();
}
s32 fUserIncWarningInputFilterLevel(tUser& user)
{
    return user.fIncWarningInputFilterLevel();
}
void fUserDecInputFilterLevel(tUser& user, s32 level)
{
    user.fDecInputFilterLevel(level);
}
// fFilteredGamepad returns a reference, so the script receives a device object for whatever level
// it passes and needs no null check. The object stays the engine's; the script only gets its
// address.
tGamepad* fUserFilteredGamepad(tUser& user, s32 level)
{
    return &user.fFilteredGamepad(level);
}
// Works as the gamepad's version does: the address of the referenced mouse, without handing over
// ownership.
tMouse* fUserFilteredMouse(tUser& user, s32 level)
{
    return &user.fFilteredMouse(level);
}
Math::tRect fUserScreenSafeRect(tUser& user)
{
    return user.fComputeScreenSafeRect();
}
Math::tRect fUserViewportRect(tUser& user)
{
    return user.fComputeViewportRect();
}
Math::tRect fUserScissorRect(tUser& user)
{
    return user.fComputeScissorRect();
}
Math::tRect fUserViewportSafeRect(tUser& user)
{
    return user.fComputeViewportSafeRect();
}
void fUserShowSignInUI(tUser& user, bool flag)
{
    user.fShowSignInUI(flag);
}
void fUserShowAchievementsUI(tUser& user)
{
    user.fShowAchievementsUI();
}
void fUserShowFriendsUI(tUser& user)
{
    user.fShowFriendsUI();
}
void fUserShowInviteUI(tUser& user)
{
    user.fShowInviteUI();
}
void fUserShowCommunitySessionsUI(tUser& user)
{
    user.fShowCommunitySessionsUI();
}
s32 fUserViewportIndex(tUser& user)
{
    return user.fViewportIndex();
}
s32 fUserIsViewportVirtual(tUser& user)
{
    return user.fIsViewportVirtual() ? 1 : 0;
}
// The default belongs to the class and not to one user. The unused parameter is there so that
// scripts can call it as a method on a user.
s32 fUserYAxisInvertedDefault(tUser&)
{
    return tUser::fYAxisInvertedDefault() ? 1 : 0;
}
s32 fUserSouthpawDefault(tUser&)
{
    return tUser::fSouthpawDefault() ? 1 : 0;
}

// The raw devices take an integer that they ignore, which may be left out.
tUser* fScriptUser(HSQUIRRELVM vm)
{
    // In a native Squirrel call, stack slot 1 holds the object the method was called on.
    return fScriptInstancePointer<tUser>(vm, 1);
}
// Written against the VM's stack because a plain bound function has a fixed parameter list, while
// here RawGamepad() and RawGamepad(3) must both work. Arguments beyond slot 1 are never read.
SQInteger fUserRawGamepad(HSQUIRRELVM vm)
{
    tUser* const user = fScriptUser(vm);
    if (user == nullptr)
    {
        // The null check has to be made by hand in these functions. An instance made by a script
        // has no tUser behind it, and the error raised here stops the call before the pointer is
        // used.
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    fPushScriptInstance(vm, &user->fRawGamepad());
    // Tells Squirrel that one value on top of the stack is the result; 0 would make the call yield
    // null.
    return 1;
}
SQInteger fUserRawMouse(HSQUIRRELVM vm)
{
    tUser* const user = fScriptUser(vm);
    if (user == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    fPushScriptInstance(vm, &user->fRawMouse());
    return 1;
}
// No script class of the keyboard exists (scripts name keys through constants), so script
// receives null for the keyboard.
SQInteger fUserNullKeyboard(HSQUIRRELVM vm)
{
    // A bad 'this' is still an error, so a script can tell a wrong call from the ordinary null
    // result.
    if (fScriptUser(vm) == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    sq_pushnull(vm);
    return 1;
}

// The UI's list of the local users.
class tFuiUsers
{
};
} // namespace

// Binds two classes under one name and then the constants that go with them. Most methods go
// through the small free functions above, which settle the types scripts see; the raw devices and
// the keyboard use the stack functions instead.
void tUser::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tDataValue> values(vm.fVm());
    values.fFunc("IsSet", &fValueIsSet)
        .fFunc("ToString", &fValueToString)
        .fFunc("ToFloat", &fValueToFloat)
        .fFunc("ToTimeString", &fValueToTimeString)
        .fFunc("ToInt", &fValueToInt);
    // This must come before the users' class is bound. The later bind takes over the name "User",
    // while the typed values' class stays registered, so instances of tDataValue handed to scripts
    // keep their methods.
    vm.fRootTable().fBind("User", values);

    // Without a constructor, calling User() in a script creates no engine user; real users reach
    // scripts as instances set by the engine.
    tScriptClass<tUser, tScriptNoConstructor<tUser>> users(vm.fVm());
    users.fFunc("GamerTag", &fUserGamerTag)
        .fFunc("UserId", &fUserId)
        .fFunc("SignedIn", &fUserSignedIn)
        .fFunc("IsGuest", &fUserIsGuest)
        .fFunc("SignedInOnline", &fUserSignedInOnline)
        .fFunc("IsOnlineEnabled", &fUserIsOnlineEnabled)
        .fFunc("HasPrivilege", &fUserHasPrivilege)
        .fFunc("IsLocal", &fUserIsLocal)
        .fFunc("IsInActiveParty", &fUserIsInActiveParty)
        .fFunc("InputFilterLevel", &fUserInputFilterLevel)
        .fFunc("IncInputFilterLevel", &fUserIncInputFilterLevel)
        .fFunc("IncWarningInputFilterLevel", &fUserIncWarningInputFilterLevel)
        .fFunc("DecInputFilterLevel", &fUserDecInputFilterLevel)
        .fFunc("FilteredGamepad", &fUserFilteredGamepad)
        .fFunc("FilteredMouse", &fUserFilteredMouse)
        .fSquirrelFunc("FilteredKeyboard", &fUserNullKeyboard)
        .fSquirrelFunc("RawGamepad", &fUserRawGamepad)
        .fSquirrelFunc("RawMouse", &fUserRawMouse)
        .fSquirrelFunc("RawKeyboard", &fUserNullKeyboard)
        .fFunc("ComputeScreenSafeRect", &fUserScreenSafeRect)
        .fFunc("ComputeViewportRect", &fUserViewportRect)
        .fFunc("ComputeScissorRect", &fUserScissorRect)
        .fFunc("ComputeViewportSafeRect", &fUserViewportSafeRect)
        .fFunc("ShowSignInUI", &fUserShowSignInUI)
        .fFunc("ShowAchievementsUI", &fUserShowAchievementsUI)
        .fFunc("ShowFriendsUI", &fUserShowFriendsUI)
        .fFunc("ShowInviteUI", &fUserShowInviteUI)
        .fFunc("ShowCommunitySessionsUI", &fUserShowCommunitySessionsUI)
        .fFunc("ViewportIndex", &fUserViewportIndex)
        .fFunc("IsViewportVirtual", &fUserIsViewportVirtual)
        .fFunc("YAxisInvertedDefault", &fUserYAxisInvertedDefault)
        .fFunc("SouthpawDefault", &fUserSouthpawDefault);
    // From here on the name "User" in the root table means this class.
    vm.fRootTable().fBind("User", users);
    // These go in the constant table, so scripts use them as bare names, as in
    // HasPrivilege(PRIVILEGE_MULTIPLAYER).
    vm.fConstTable()
        .fSetInt("PRIVILEGE_MULTIPLAYER", cPrivilegeMultiplayer)
        .fSetInt("USER_INPUTFILTERLEVEL_RAW", cRawFilterLevel);
}

// Describes the user class and the list of local users to the UI's data store. The callbacks get
// their instance as an untyped pointer and cast it to tUser, so whatever is registered or returned
// under cDataStoreName must really point to a tUser.
void tUser::fRegisterDataStore()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"ShowAchievementsUI", tDataStoreFunction::tVoidFunction(
                                                 [](void* user, tFuiFunctionArgs&)
                                                 { static_cast<tUser*>(user)->fShowAchievementsUI(); })})
        .fAddFunction({"HasOnlineAvailability",
                       tDataStoreFunction::tIntFunction([](void*, tFuiFunctionArgs&) { return 1; })})
        .fAddFunction({"Gamertag", tDataStoreFunction::tTextFunction(
                                       [](void* user, tFuiFunctionArgs&)
                                       { return static_cast<tUser*>(user)->fGamerTag(); })});
    // The same name is used to register the class and its one instance below; the two have to
    // match for "Users" to find its functions.
    static constexpr const char* cUsersName = "class Ekr::tFuiUsers";
    store.fRegisterClass(cUsersName)
        .fAddFunction({"LocalUsersCount", tDataStoreFunction::tIntFunction(
                                              [](void*, tFuiFunctionArgs&)
                                              { return static_cast<s32>(fLocalUsers().fCount()); })})
        .fAddFunction(
            {"LocalUser", tDataStoreFunction::tObjectFunction(
                              [](void*, tFuiFunctionArgs& args)
                              {
                                  // The index comes from the UI's arguments and may be anything,
                                  // so it is checked before use.
                                  const s32 index = args.fNextInt();
                                  const auto& users = fLocalUsers();
                                  tDataStoreObject object;
                                  // The sign is tested before the cast, since -1 as an unsigned
                                  // number would be huge. With two users, 0 and 1 give a user,
                                  // while -1, 2 or an empty slot give the default object.
                                  if (index >= 0 && static_cast<u32>(index) < users.fCount() && users[index])
                                  {
                                      object.mInstance = users[static_cast<u32>(index)].fGetRawPtr();
                                      // The class goes along with the pointer, so the UI can call
                                      // the user functions registered above on the result.
                                      object.mClass = tFuiDataStore::fInstance().fFindClass(cDataStoreName);
                                  }
                                  return object;
                              })});
    // The store is given a bare address, so the object must outlive this call. Being static, it
    // also keeps the same address when the function runs again at a later start-up. Its functions
    // ignore the instance and read fLocalUsers() afresh, so the list never goes stale.
    static tNeverDestroyed<tFuiUsers> usersList;
    store.fRegisterInstance("Users", cUsersName, &usersList.fGet());
}
} // namespace Ekr
