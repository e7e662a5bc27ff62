// The sample hero's script: a user-controllable character whose motion map blends the soldier's
// idle and run by the length of its move input, armed with the hero's rifle (the skirmish rifle,
// reaching 12, without a player's spread) in bank 0 of station 0, fired from the rifle's muzzle.
// Its player's input (or the player's hero bot) steers it; the run's root channel carries it.
// Its lines: "Hero SAMPLE_HERO taken over by a player" as a player takes control of it, "Hero
// SAMPLE_HERO fires at its player's trigger" for each shot the trigger asks for (the shot leaves
// once the rifle is raised, or as its goal ends). Where a level lets it climb into vehicles, its
// player's enter button takes it into a free seat within reach and out again.
//@import gameflags.nut
//@standard 0 OnHeroCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The seconds a shot's goal lasts, the rifle's time between shots: the shot leaves once the hero
// has raised its rifle, or as the goal ends.
const cShotTime = 0.5

// The hero under a player's control: the control goal reads the player's input (or the hero
// bot's sticks) and the idle fire goal above it the trigger, or, for a player without a user,
// whether the rifle has a target; each shot it asks for is a one-shot fire goal stacked above
// it. Both stay while nothing is above them. A hero that may climb into its team's vehicles
// (its "ExtraMode" set) asks for a seat with its player's enter button: the move into the seat
// goes above the riding goal, which reads the same button while seated; asked to leave, the
// riding goal ends and the move out of the seat takes its place.
class HeroControlGoal extends InfantryUnderUserControlGoal
{
    mFire = null
    mRiding = null

    function OnActivate()
    {
        if (mFire == null)
        {
            mFire = InfantryUserIdleFireGoal()
            mFire.Persist()
            PushGoal(mFire)
        }
        ::InfantryUnderUserControlGoal.OnActivate.call(this)
    }
    function HandleLogicEvent(event)
    {
        if (event.Id == ::GameEvent.UserFireBegin)
        {
            LogOutput(cScriptLogGroup, "Hero SAMPLE_HERO fires at its player's trigger", false)
            local shot = InfantryOneShotFireGoal()
            shot.SetOneShotTimer(cShotTime)
            PushGoal(shot)
            return true
        }
        if (event.Id == ::GameEvent.EnterVehicle)
        {
            if (mRiding == null)
            {
                mRiding = CharacterVehicleRidingGoal()
                mRiding.Persist()
                PushGoal(mRiding)
            }
            local move = CharacterVehicleTransitionGoal()
            move.IntoVehicle = true
            PushGoal(move)
            return true
        }
        if (event.Id == ::GameEvent.ExitVehicle && mRiding != null)
        {
            mRiding.MarkAsComplete()
            mRiding = null
            local move = CharacterVehicleTransitionGoal()
            move.IntoVehicle = false
            PushGoal(move)
            return true
        }
        return ::InfantryUnderUserControlGoal.HandleLogicEvent.call(this, event)
    }
}

// The hero's master goal: once a player takes control of it, the player's input steers it. A
// player who left the hero and takes it again gets a fresh control goal in place of the old one,
// which goes while nobody controls the hero yet: left below the new one, it would end the new
// control as it was suspended.
class HeroGoal extends AI.EkrAIGoal
{
    function HandleLogicEvent(event)
    {
        if (::AI.EkrAIGoal.HandleLogicEvent.call(this, event))
            return true
        if (event.Id == ::GameEvent.UserControlBegin)
        {
            LogOutput(cScriptLogGroup, "Hero SAMPLE_HERO taken over by a player", false)
            ClearExistingGoals()
            local control = HeroControlGoal()
            control.Persist()
            PushGoal(control)
            return true
        }
        return false
    }
}

class HeroMotionMap extends Anim.MotionMap
{
}

class HeroLogic extends UserControllableCharacterLogic
{
    function OnSpawn()
    {
        // The rifle goes in as the hero spawns: its muzzle is a child of the hero's scene, which
        // is there only once the scene's objects are.
        WeaponStation(0).Bank(0).AddWeapon("HERO_RIFLE", "")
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
}
