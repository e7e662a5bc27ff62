// The build site's turret of the development level: a turret logic of the hero's country with
// a rifle in bank 0 of station 0. Left to itself its idle goal finds its targets and the master
// goal answers the idle goal's call to fire with a shot; a player who takes control of it gets
// the control goal. Built on one of the level's sites, it says so with the players' money after
// the buy.
//@import gameflags.nut
//@standard 0 OnDevSiteTurretCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8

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
        if (event.Id == ::GameEvent.UserControlBegin)
        {
            PushGoal(TurretControlGoal())
            return true
        }
        if (event.Id == ::GameEvent.UserFireBegin)
            PushGoal(TurretOneShotFireGoal())
        return ::AI.EkrAIGoal.HandleLogicEvent.call(this, event)
    }
}

class DevSiteTurretLogic extends TurretLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        // On a site's platform, or on the site itself.
        local site = OwnerEntity.Parent
        if (site != null && site.GetName() == "dev_site_platform")
            site = site.Parent
        if (site != null && site.GetName().find("dev_site") == 0)
        {
            local money = ""
            for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
                money += (i > 0 ? ", " : "") + ::GameApp.GetPlayer(i).Money()
            LogOutput(cScriptLogGroup, "Turret DEV_SITE_TURRET built on " + site.GetName() + "; the players' money: " + money, false)
        }
    }
}

function OnDevSiteTurretCreate(entity)
{
    local logic = DevSiteTurretLogic()
    logic.SetUnitID("DEV_SITE_TURRET")
    logic.SetCountry("vardia")
    entity.Logic = logic
    logic.WeaponStation(0).Bank(0).AddWeapon("DEV_RIFLE", "")
    logic.MasterGoal = DevSiteTurretGoal()
}
