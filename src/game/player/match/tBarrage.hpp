#pragma once

// A barrage: the special attack a player earns in a level and then sets off. Every kind (shells,
// launched waves, the plain timed effect that only switches perks and sounds) derives from
// tBarrage, which keeps the names, sounds and perk effects every kind shares, the progress of the
// active phase (0 to 1) that the HUD shows, and the table of operations the barrage controller
// drives. Barrages come from the game's "Barrages" and "BarrageEffects" tables or from level
// scripts, which make instances of "Barrage" and its kinds and may derive classes of their own.
// Main thread only.

#include "game/flags/GameFlags.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tAudioSource;
class tScriptVm;
class tLogic;
class tEntity;
namespace lip
{
struct tDataTable;
struct tDataTableCellArray;
struct tDataTableFile;
} // namespace lip
} // namespace Ekr

namespace Gav
{
class tPlayer;

class tBarrage : public Ekr::tRefCounter
{
public:
    // The kinds of BARRAGE_TYPE.
    static constexpr Ekr::s32 cKindCount = 3;
    // A resource a barrage needs loaded before it runs, by its file.
    using tResourceCallback = std::function<void(const Ekr::tFilePathPtr&)>;
    // Makes a new barrage of a table kind (targeted or not); null when there is no such kind.
    using tKindFactory = tBarrage* (*)(bool targeted);

    tBarrage() = default;
    // A copy has every field of the original, a perk list of its own and no count.
    tBarrage(const tBarrage& other);
    tBarrage& operator=(const tBarrage&) = delete;
    ~tBarrage() override = default;

    // The operations every kind follows, in their order.
    virtual void fOnEarned(tPlayer& player);
    virtual void fSetSkip(tPlayer& /*player*/, bool /*skip*/) {}
    virtual void fMarkInstant(tPlayer& /*player*/) { mInstant = 1; }
    virtual void fForceUse(tPlayer& /*player*/) {}
    virtual void fBegin(tPlayer* player);
    virtual void fReset(tPlayer* player);
    // The plain kind: elapsed time over the duration, at most 1; 1 for a duration of 0 or less.
    virtual Ekr::f32 fUpdate(tPlayer* player, Ekr::f32 dt);
    virtual bool fIsUsable() { return true; }
    virtual bool fOnUnitUsed(Ekr::tLogic& /*unit*/, bool /*entering*/, tPlayer& /*player*/) { return false; }
    virtual bool fOnWeaponEffect(Ekr::tLogic& /*vehicle*/, Ekr::tEntity& /*effect*/, tPlayer& /*player*/)
    {
        return false;
    }
    virtual Ekr::f32 fProgress() const noexcept { return mProgress; }
    // The perk effects' scenes; kinds add their own after these.
    virtual void fCollectResources(const tResourceCallback& callback) const;
    virtual void fLaunch(tPlayer* /*player*/) {}
    virtual void fSetTarget(const Ekr::Math::tMat3f& /*target*/) {}
    // Fills the kind's own fields from its row of "BarrageEffects".
    virtual void fReadEffectRow(const Ekr::lip::tDataTable& /*effects*/, Ekr::s32 /*row*/) {}

    // A kill credited while the barrage is current counts in the kill statistic, if it names one.
    void fCreditKill(tPlayer& player) const;
    // The bomber's barrage ("BARRAGE_B52" by its dev name): its kills make up bombing runs.
    bool fIsBombingRun() const noexcept;

    // The event on the master source (useMaster), else the player's own source (the audio
    // system's default one without a player), after the switch "Barrage_Faction" is set to the
    // faction there. Nothing for an empty event.
    void fPlaySound(const Ekr::tStringPtr& event, tPlayer* player, bool useMaster) const;
    enum tAudioState : Ekr::u32
    {
        cAudioBegin = 0,
        cAudioLaunched = 1,
        cAudioEnd = 2
    };
    // The barrage music state on the master source.
    static void fSetAudioState(tAudioState state);
    static constexpr Ekr::u32 cAudioStateGroup = 0x24C881BDu;
    static constexpr Ekr::u32 cAudioStateValues[3] = {0x6FE45A55u, 0xFBF756F8u, 0x01994745u};

    // The barrage of the "Barrages" row `key` of the file, of the kind its "BarrageEffects" row
    // names; empty for a missing row, an empty effect name or a kind that is not known.
    static Ekr::tScriptInstanceRef<tBarrage> fMakeFromTable(const Ekr::tStringPtr& key,
                                                            const Ekr::lip::tDataTableFile& file);
    // The cells of the table's column of that name; null without one.
    static const Ekr::lip::tDataTableCellArray* fCell(const Ekr::lip::tDataTable& table, const char* column);
    // The kinds register their makers (the plain kind is the base's own).
    static void fRegisterKind(BARRAGE_TYPE type, tKindFactory factory);
    // The HUD's barrage textures, then the icon of every "Barrages" row that has one.
    static void fEnumerateUiTextures(const Ekr::lip::tDataTableFile* file, const tResourceCallback& callback);

    // "Barrage": its properties, "Begin", "Reset" and "BarrageUsable".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tStringPtr mDevName;
    Ekr::tStringPtr mName;
    Ekr::tFilePathPtr mIconPath;
    Ekr::f32 mDuration = 0.0f;
    Ekr::tStringPtr mAudioEventEarned;
    Ekr::tStringPtr mAudioEventTargetSet;
    Ekr::tStringPtr mAudioEventBegin;
    Ekr::tStringPtr mAudioEventBeginSfx;
    Ekr::tStringPtr mAudioEventEnd;
    Ekr::tStringPtr mAudioEventUse;
    Ekr::tStringPtr mAudioEventLaunched;
    Ekr::tStringPtr mFaction;
    std::vector<Ekr::tStringPtr> mPerkEffects;
    Ekr::tFilePathPtr mOverlayScript;
    Ekr::u32 mInstant = 0;
    Ekr::u32 mGranted = 0;
    Ekr::tStringPtr mUsingStatToIncrement;
    Ekr::tStringPtr mKillStatToIncrement;
    Ekr::f32 mProgress = 0.0f;
    // The plain kind's active time.
    Ekr::f32 mElapsedEffect = 0.0f;
    // The perks this barrage's begin added (a perk the player held already is not among them,
    // so the reset leaves it).
    std::vector<Ekr::tStringPtr> mAddedPerks;
};
using tBarragePtr = Ekr::tRefCounterPtr<tBarrage>;
using tBarrageRef = Ekr::tScriptInstanceRef<tBarrage>;

// The constructor of a barrage script class: a new native object of the class, or with another
// instance of the class as its argument a copy of that one's.
template <typename T>
SQInteger fScriptConstructBarrage(HSQUIRRELVM vm)
{
    SQUserPointer existing = nullptr;
    if (sq_gettype(vm, 1) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(vm, 1, &existing, nullptr)))
    {
        return sq_throwerror(vm, "the constructor runs on an instance only");
    }
    if (existing != nullptr)
    {
        return sq_throwerror(vm, "the instance has its native object already");
    }
    T* made = nullptr;
    if (sq_gettop(vm) >= 2)
    {
        const T* original = Ekr::fScriptInstancePointer<T>(vm, 2);
        if (original == nullptr)
        {
            return sq_throwerror(vm, "a barrage copies another instance of its class");
        }
        made = new T(*original);
    }
    else
    {
        made = new T();
    }
    made->fAddRef();
    sq_setinstanceup(vm, 1, made);
    sq_setreleasehook(vm, 1,
                      [](SQUserPointer pointer, SQInteger) -> SQInteger
                      {
                          static_cast<T*>(pointer)->fRelease();
                          return 1;
                      });
    return 0;
}

// "Begin" and "Reset" through a reference: the script method of that name when the reference
// holds a script instance (a script class may override them), else the native operation.
void fCallBarrageBegin(const tBarrageRef& barrage, tPlayer& player);
void fCallBarrageReset(const tBarrageRef& barrage, tPlayer& player);
} // namespace Gav
