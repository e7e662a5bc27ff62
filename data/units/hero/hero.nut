// The sample hero's script: a user-controllable character whose motion map blends the soldier's
// idle and run by the length of its move input, armed with the dev level's rifle in bank 0 of
// station 0 (fired from the rifle's muzzle). Its player's input (or the player's hero bot) steers it; the run's root channel
// carries it.
//@import gameflags.nut
//@standard 0 OnHeroCreate

// The hero's master goal: once a player takes control of it, the player's input steers it.
class HeroGoal extends AI.EkrAIGoal
{
    function HandleLogicEvent(event)
    {
        if (event.Id == ::GameEvent.UserControlBegin)
        {
            // It stays on the stack while nothing is above it.
            local control = InfantryUnderUserControlGoal()
            control.Persist()
            PushGoal(control)
            return true
        }
        return ::AI.EkrAIGoal.HandleLogicEvent.call(this, event)
    }
}

class HeroMotionMap extends Anim.MotionMap
{
}

class HeroLogic extends UserControllableCharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = HeroMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        // No one-shot flavour animation: a one-shot test would only hold the hero for a frame.
        OneShotTestProbability = 0.0
        MasterGoal = HeroGoal()
    }
}

// The hero is unit "SAMPLE_HERO" of the country "vardia" (its row of the units table gives its
// unit type and hit points).
function OnHeroCreate(entity)
{
    local logic = HeroLogic()
    logic.SetUnitID("SAMPLE_HERO")
    logic.SetCountry("vardia")
    entity.Logic = logic
    logic.WeaponStation(0).Bank(0).AddWeapon("DEV_RIFLE", "hero_muzzle")
}
