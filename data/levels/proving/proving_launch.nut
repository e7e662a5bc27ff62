// The proving level's launch field: the first player's wave-launch barrage ("PROVING_LAUNCH",
// 4 s) puts its own gate on the ground (levels/proving/proving_launch_gate.ekrml), which the
// barrage hands to the player, and sends the wave "devVersusSquad" of the player's hero's wave
// sheet out of it (the sample hero's: two soldiers). Once the barrage's time is over it stops
// the wave, the wave's units go a second later and the gate goes at once. The script counts the
// level time from the level's creation in ticks of 1/60 s (levels/levelclock.nut) and says, at the
// end of each frame's timed callbacks, "Proving launch: tick N" (on the "Simulation" group) and what it sees: whether the gate stands, whose
// it is, and the wave's units out. Then, at tick 420, the player, in the sample hero since tick
// 35, is given an aimed artillery barrage ("PROVING_AIM") whose aiming lasts a second: the
// player leaves the hero for the aiming camera, nobody aims, and once the second is over the
// barrage ends without a shell and the player goes back into the hero (a player who confirms
// the aim gets one shell from the gun high over the hero's place, "proving_launch_gun", on the
// point aimed at; a soldier of the enemy stands far off, "proving_launch_target"). At tick 540 the player
// is given a usable wave-launch barrage ("PROVING_DRIVE", 3 s), whose wave, "devDriveSquad" of
// the hero's sheet, is a hero the player may take: once it is out the player leaves his own hero
// and takes it, and when the barrage's time is over the player is taken out and the wave's hero
// goes; the time he drives it counts in his statistic "SESSION_STATS_TIME_USING_COMMANDO" (the
// barrage's "UsingStatToIncrement"), said as it changes. The match is won at tick 780. A second
// seat's player has his hero at the second spawn point, 4 south of the first's, and is put into it.
//@import gameflags.nut
//@import levels/levelclock.nut
//@import levels/seatheroes.nut
//@standard 0 OnProvingLaunchCreate

const cScriptLogGroup = 8
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), off by default.
const cSimulationLogGroup = 9
// The logic event of a tutorial event.
const cTutorialLogicEvent = 32
// The entity enumeration that names a spawn point's owning player.
const cEnumPlayerId = 60
const cWaveName = "devVersusSquad"
const cGiveAt = 60
// The aimed barrage's tick.
const cAimAt = 420
// The usable wave-launch barrage's tick.
const cDriveAt = 540
// The statistic the time in the usable barrage's unit counts in.
const cDriveStat = "SESSION_STATS_TIME_USING_COMMANDO"
const cLastTick = 780
const cHeroScene = "units/hero/hero.ekrml"

gLaunchTick <- 0
gLaunchLevel <- null
gLaunchSaid <- {}
gUnits <- []
gLaunchHero <- null
// The tick the player goes into his hero: 5 after it came.
gLaunchLockInTick <- -1
// The other seats' heroes and their players' going into them.
gLaunchOtherSeats <- OtherSeatHeroes()
gAim <- null

function LaunchSay(text)
{
    LogOutput(cScriptLogGroup, "Proving launch: tick " + gLaunchTick + " " + text, false)
}

// What changes every frame (its clock's tick, what moves) goes to the engine's "Simulation" log
// group (LOG_GROUP_SIMULATION), which the log tells only when asked (--log Simulation); the
// Script group's lines come as things happen.
function LaunchTrace(text)
{
    LogOutput(cSimulationLogGroup, "Proving launch: tick " + gLaunchTick + " " + text, false)
}

function LaunchWatch(key, text)
{
    if (!(key in gLaunchSaid) || gLaunchSaid[key] != text)
    {
        gLaunchSaid[key] <- text
        LaunchSay(text)
    }
}

function LaunchNamed(name)
{
    return gLaunchLevel.FirstChildWithName(name)
}

function LaunchUnitName(logic)
{
    if (logic == null)
        return "none"
    local name = logic.OwnerEntity.GetName()
    return name == "" ? "unnamed" : name
}

class ProvingLaunchLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        RegisterHeroSpawner(level.FirstChildWithName("proving_launch_hero_spawn"))
        RegisterHeroSpawner(level.FirstChildWithName("proving_launch_hero_spawn_1"))
        AddArtilleryBarrageSpawnPt(level.FirstChildWithName("proving_launch_gun"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
    function HandleLogicEventScript(id, context)
    {
        if (id == cTutorialLogicEvent && context != null)
            LaunchSay("tutorial event " + context.EventID)
    }
}

class LaunchMotionMap extends Anim.MotionMap
{
}

// The enemy's soldier: PROVING_TARGET, standing still.
class LaunchTargetLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = LaunchMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
    }
}

function OnLaunchTargetCreate(entity)
{
    local logic = LaunchTargetLogic()
    logic.SetUnitID("PROVING_TARGET")
    logic.SetCountry("vardia")
    logic.Team = 1
    logic.CreationType = 3
    entity.Logic = logic
}

// The barrage's gate starts generating whenever its doors are open; it is of the players' team.
class LaunchGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function OnLaunchGeneratorCreate(entity)
{
    local logic = LaunchGeneratorLogic()
    logic.Team = 0
    entity.Logic = logic
    logic.SetupByTable()
}

// The player's wave-launch barrage: its own gate, the hero's wave, 4 s.
function LaunchListBarrages(player)
{
    local launch = ::WaveLaunchBarrage()
    launch.DevName = "PROVING_LAUNCH"
    launch.Duration = 4.0
    launch.WaveListName = cWaveName
    launch.SetPathEkrml("levels/proving/proving_launch_gate.ekrml")
    player.AddBarrage(launch)
    // An aimed artillery barrage whose aiming lasts a second, one shell from the gun over the
    // hero's place: when nobody aims it, its time runs out.
    gAim = ::TargetedArtilleryBarrage()
    gAim.DevName = "PROVING_AIM"
    gAim.TargetingDuration = 1.0
    gAim.WeaponID = "PROVING_SHELL"
    gAim.NumberOfExplosions = 1
    gAim.SetSpawnPtName("proving_launch_gun")
    player.AddBarrage(gAim)
    // A wave-launch barrage whose wave's unit the player takes: a hero of the hero's sheet's
    // wave "devDriveSquad", for 3 s.
    local drive = ::UsableWaveLaunchBarrage()
    drive.DevName = "PROVING_DRIVE"
    drive.Duration = 3.0
    drive.WaveListName = "devDriveSquad"
    drive.SetPathEkrml("levels/proving/proving_launch_gate.ekrml")
    drive.AddUsableName("devDriveSquad")
    drive.UsingStatToIncrement = cDriveStat
    player.AddBarrage(drive)
}

// One tick of the level's clock; false once the script is done.
function LaunchTick()
{
    ++gLaunchTick
    local player = ::GameApp.GetPlayer(0)
    LaunchTrace("")
    if (gLaunchTick == 30)
        LaunchListBarrages(player)
    if (gLaunchTick >= 30 && gLaunchHero == null)
    {
        gLaunchHero = SpawnTheFirstHero(cHeroScene, LaunchNamed("proving_launch_hero_spawn"))
        if (gLaunchHero != null)
        {
            gLaunchHero.SetName("proving_hero")
            gLaunchLockInTick = gLaunchTick + 5
        }
    }
    if (gLaunchTick >= 30 && (gLaunchTick - 30) % 60 == 0)
        gLaunchOtherSeats.Spawn(gLaunchTick + 5)
    gLaunchOtherSeats.Step(gLaunchTick)
    if (gLaunchTick == gLaunchLockInTick)
        player.LockInUnitDirect(gLaunchHero.Logic)
    if (gLaunchTick == cAimAt)
    {
        LaunchSay("the player is given PROVING_AIM")
        player.GiveInstantBarrage("PROVING_AIM", false)
    }
    if (gLaunchTick == cDriveAt)
    {
        LaunchSay("the player is given PROVING_DRIVE")
        player.GiveInstantBarrage("PROVING_DRIVE", false)
    }
    LaunchWatch("unit", "player's unit " + LaunchUnitName(player.CurrentUnit()))
    LaunchWatch("drive", "wave hero " + (LaunchNamed("devDriveSquad") != null ? "there" : "gone"))
    LaunchWatch("drivetime", "drive time " + player.Stats().Stat(cDriveStat))
    if (gAim != null)
        LaunchWatch("aim", "aiming " + gAim.IsTargeting())
    if (gLaunchTick == cGiveAt)
    {
        LaunchSay("the player is given PROVING_LAUNCH")
        player.GiveInstantBarrage("PROVING_LAUNCH", false)
    }
    local gate = LaunchNamed("proving_launch_gate")
    local gen = gate != null ? gate.FirstChildWithName("proving_launch_gen") : null
    LaunchWatch("gate", gen != null ? "gate stands, player " + gen.GetEnumValue(cEnumPlayerId, -1) : "no gate")
    gUnits = []
    gLaunchLevel.ForEachChildWithName(function(unit) { ::gUnits.push(unit) }, cWaveName)
    local text = "units out " + gUnits.len()
    foreach (unit in gUnits)
    {
        local at = unit.GetPosition()
        text += ", team " + unit.Logic.Team + " player " + unit.GetEnumValue(cEnumPlayerId, -1) + " at " +
                at.x + " " + at.z
    }
    LaunchWatch("units", text)
    if (gLaunchTick == cLastTick)
    {
        LaunchSay("the match is won")
        gLaunchLevel.Logic.SetMatchWon()
        return false
    }
    return true
}

function OnProvingLaunchCreate(entity)
{
    gLaunchLevel = entity
    entity.Logic = ProvingLaunchLogic()
    LevelClock().Start(LaunchTick)
}
