#pragma once

// What the player did, told to a tutorial level's script: a kind (a TUTORIAL_EVENT value) and
// the details of that kind. The level script builds patterns of the same class and compares the
// events it is handed with them. An event travels to the level as the context of logic event 32.
//
// Script class "TutorialEvent": its fields by name, "Construct"(kind, value), "Convert",
// "Compare" and "CheckFlag". A script-made event starts with kind -1 and value -1.

#include "engine/base/core/Types.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/script/tScriptObject.hpp"

#include <cstddef>

namespace Ekr
{
class tEntity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tTutorialEvent : public Ekr::tEventContext
{
public:
    // The logic event a tutorial event arrives as.
    static constexpr Ekr::u32 cLogicEventId = 32;
    static Ekr::Rtti::tClassId fKindClassId() noexcept { return 0x7475744Bu; }

    tTutorialEvent() = default;
    // An event of the kind with the details its senders give; the rest at their defaults.
    explicit tTutorialEvent(Ekr::s32 kind, Ekr::s32 value = -1, const Ekr::tStringPtr& unitId = Ekr::tStringPtr(""),
                            Ekr::s32 shellCamera = 0, Ekr::s32 unitType = -1, Ekr::tEntity* entity = nullptr,
                            const Ekr::tScriptObject& player = Ekr::tScriptObject());
    tTutorialEvent(const tTutorialEvent&) = default;
    tTutorialEvent& operator=(const tTutorialEvent&) = default;

    // Events come from the pool "tTutorialEvent" (32 a page, one page at first), made on first
    // use and kept for the process.
    static void* operator new(std::size_t size);
    static void operator delete(void* slot) noexcept;
    static const Ekr::tObjectPool& fPool();

    Ekr::Rtti::tClassId fClassId() const noexcept override { return fKindClassId(); }
    Ekr::u32 fSize() const noexcept override { return sizeof(tTutorialEvent); }
    tEventContext* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override
    {
        return id == fKindClassId() || id == cClassId ? this : nullptr;
    }

    // An event of that kind and value with every other field at its "nothing" value.
    static tTutorialEvent fConstruct(Ekr::s32 kind, Ekr::s32 value);
    // True when this event matches the pattern: the same kind, and each of value, unit id, unit
    // type, shell camera, platform name and control profile either the pattern's wildcard or
    // equal. Entity, player, weapon, combo and extra value never take part.
    bool fCompare(const tTutorialEvent& pattern) const noexcept;
    // The bit (taken modulo 32) of the flag word.
    bool fCheckFlag(Ekr::s32 bit) const noexcept;
    void fSetFlag(Ekr::s32 bit) noexcept { mFlags |= 1u << (static_cast<Ekr::u32>(bit) & 31u); }

    Ekr::tEntity* fEntity() const noexcept { return mEntity.fGetEntity(); }
    void fSetEntity(Ekr::tEntity* entity) noexcept;

    // Hands a copy of the event to the current level, which passes it to its script; nothing
    // without a level.
    static void fFire(const tTutorialEvent& event);
    // Fires an event of the kind with every other field at its default.
    static void fFireSimple(Ekr::s32 kind) { fFire(tTutorialEvent(kind)); }

    // "TutorialEvent".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // A new script instance that owns the event (counted), or null when the class is not bound
    // in the VM of the handle.
    static Ekr::tScriptObject fMakeOwnedInstance(HSQUIRRELVM vm, tTutorialEvent* event);

    Ekr::s32 mEventId = -1;
    Ekr::s32 mEventValue = -1;
    Ekr::tStringPtr mCurrentUnitId{""};
    Ekr::s32 mEventUnitType = -1;
    Ekr::s32 mShellCaming = 0;
    Ekr::tScriptObject mPlayer;
    Ekr::tStringPtr mPlatformName{""};
    Ekr::tStringPtr mWeaponId{""};
    Ekr::s32 mCombo = 1;
    Ekr::f32 mExtra = 0.0f;
    Ekr::u32 mFlags = 0;
    Ekr::tScriptObject mPlayerKillerLogic;
    Ekr::s32 mControlProfile = -1;

private:
    Ekr::tEntityWeakPtr mEntity;
};
} // namespace Gav
