// The build site's turret of the development level: a turret logic of the hero's country with
// a rifle in bank 0 of station 0. Left to itself its idle goal finds its targets and the master
// goal answers the idle goal's call to fire with a shot; a player who takes control of it gets
// the control goal for as long as the player holds it: the player's aim turns it and the
// player's trigger fires it. Its motion map turns it toward its aim and kicks its barrel back
// at each shot of the rifle, whose animated entity it is. Built on one of the level's sites, it
// says so with the players' money after the buy, and each shot a player fires with it says so
// (its lines name its unit id: "Turret DEV_SITE_TURRET built on ..."). The long gun
// (levels/dev/dev_long_turret.nut) is this turret armed with another gun.
// A player holding it zooms in through its rifle's scope while the aim button is held. An
// upgrade bought for it runs for its step's build time while the turret lies sunk; then the
// turret takes the step, rises and says so with its hit points.
//@import gameflags.nut
//@standard 0 OnDevSiteTurretCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// A goal's exit mode once its timer ran out or it marked itself complete.
const cGoalCompleted = 2

// The player's control: the control goal steers the turret by the player's aim each tick, and
// the aim goal below it on its own stack reads the player's trigger, whose shots it stacks above
// that aim goal. The aim goal stays while nothing is above it. Once the last player has left,
// the control goal runs one more tick (which turns the overcharge off) and completes.
class DevSiteTurretControlGoal extends TurretControlGoal
{
    mAim = null

    function OnActivate()
    {
        if (mAim == null)
        {
            mAim = TurretAimGoal()
            mAim.Persist()
            PushGoal(mAim)
        }
        ::TurretControlGoal.OnActivate.call(this)
    }
    function HandleLogicEvent(event)
    {
        if (event.Id == ::GameEvent.UserFireBegin)
        {
            PushGoal(TurretOneShotFireGoal())
            return true
        }
        if (event.Id == ::GameEvent.UserControlEnd)
        {
            SetOneShotTimer(0.0)
            return true
        }
        // A second player on a shared turret rides along under this control.
        if (event.Id == ::GameEvent.UserControlBegin)
            return true
        return ::TurretControlGoal.HandleLogicEvent.call(this, event)
    }
}

// An upgrade under way: the goal's timer is the step's build time. Once it has run out (not when
// another goal only covers it), the upgrade is finished: the turret takes the step and rises.
class DevSiteTurretUpgradeGoal extends TurretUpgradeGoal
{
    function OnSuspend()
    {
        ::TurretUpgradeGoal.OnSuspend.call(this)
        if (ExitMode != cGoalCompleted)
            return
        local turret = Logic
        turret.UpgradeFinished()
        LogOutput(cScriptLogGroup, "Turret " + turret.UnitID + " upgraded; its hit points: " + turret.HitPoints.tointeger() +
                  " of " + turret.MaxHitPoints.tointeger(), false)
    }
}

class DevSiteTurretGoal extends AI.EkrAIGoal
{
    function OnActivate()
    {
        ::AI.EkrAIGoal.OnActivate.call(this)
        // The idle goal stays on the stack while nothing is above it.
        local idle = TurretIdleGoal()
        idle.Persist()
        PushGoal(idle)
    }
    function HandleLogicEvent(event)
    {
        // The goals on the stack first: under a player's control the control goal takes the
        // player's shots and the player's leaving.
        if (::AI.EkrAIGoal.HandleLogicEvent.call(this, event))
            return true
        if (event.Id == ::GameEvent.UserControlBegin)
        {
            PushGoal(DevSiteTurretControlGoal())
            return true
        }
        if (event.Id == ::GameEvent.UpgradeBegin)
        {
            PushGoal(DevSiteTurretUpgradeGoal())
            return true
        }
        if (event.Id == ::GameEvent.UserFireBegin)
            PushGoal(TurretOneShotFireGoal())
        return false
    }
}

// The turret's motion states: "Rest" holds the barrel out of the head; "Aim" turns the whole
// turret toward where it wants to aim, at the turn rate of its units-table row; "Recoil", which
// the rifle runs at each shot, plays the barrel's kick over its rest.
class DevSiteTurretMotionMap extends Anim.MotionMap
{
    function Rest(params)
    {
        local rest = Anim.KeyFrameTrack.MakeLooping(GetAnimPack("levels/dev/dev_site_turret").Find("rest"))
        rest.BlendIn = 0.0
        rest.Tag = "rest"
        rest.Push(Stack())
    }
    function Aim(params)
    {
        local aim = Anim.TurretOrientTrack()
        aim.Turret = Logic()
        aim.Push(Stack())
    }
    function Recoil(params)
    {
        local kick = Anim.KeyFrameTrack.MakeOneShotPartial(GetAnimPack("levels/dev/dev_site_turret").Find("fire"))
        kick.BlendIn = 0.0
        kick.BlendOut = 0.05
        kick.Tag = "recoil"
        kick.Push(Stack())
        // A shot a player fires says so on the log; the turret's own shots do not.
        if (Logic().UnderUserControl)
            LogOutput(cScriptLogGroup, "Turret " + Logic().UnitID + " fired by a player", false)
    }
}

class DevSiteTurretLogic extends TurretLogic
{
    function OnSpawn()
    {
        // The motion map comes first: the rifle looks its "Recoil" state up as the turret's
        // spawn spawns its weapons. The map has no tree of leaves, whose tracks would draw
        // their time scales from the match's synchronised random numbers: its states push
        // their tracks themselves.
        Animatable.MotionMap = DevSiteTurretMotionMap()
        ::Logic.OnSpawn.call(this)
        Animatable.ExecuteMotionState("Rest", null)
        Animatable.ExecuteMotionState("Aim", null)
        // On a site's platform, or on the site itself.
        local site = OwnerEntity.Parent
        if (site != null && site.GetName() == "dev_site_platform")
            site = site.Parent
        if (site != null && site.GetName().find("dev_site") == 0)
        {
            local money = ""
            for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
                money += (i > 0 ? ", " : "") + ::GameApp.GetPlayer(i).Money()
            LogOutput(cScriptLogGroup, "Turret " + UnitID + " built on " + site.GetName() + "; the players' money: " + money, false)
        }
    }
}

// The turret of the unit id armed with the gun of the weapon id (the long gun's scene makes one
// of its own through this).
function MakeDevSiteTurret(entity, unitId, weaponId)
{
    local logic = DevSiteTurretLogic()
    logic.SetUnitID(unitId)
    logic.SetCountry("vardia")
    entity.Logic = logic
    local gun = logic.WeaponStation(0).Bank(0).AddWeapon(weaponId, "")
    gun.SetAnimated(entity)
    // Its gun carries a scope: a player who holds it aims through the scene's scope anchor.
    gun.Overrides().EnableScope = 1
    logic.MasterGoal = DevSiteTurretGoal()
}

function OnDevSiteTurretCreate(entity)
{
    MakeDevSiteTurret(entity, "DEV_SITE_TURRET", "DEV_RIFLE")
}
