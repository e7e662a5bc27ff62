// The proving level's rewind field: the enemy's wave list sends a soldier (PROVING_RAIDER) out
// of its generator, where he stands in the players' artillery zone; the first player's bombing
// run (an artillery barrage that counts as one) kills him, which wipes his wave out
// for the player alone (a wave bonus) and, once the run's time is over, ends the run with one
// kill. The level then lets its wave list's next rewind point be written ("TutSaveFirstWave"):
// the second wave's launch writes the point of wave 1, with the player's money and its three
// per-level lists. The script rewinds to it at once: the level loads again from the save, and
// the player gets them back. The script counts the level time from the level's creation in ticks
// of 1/60 s (levels/levelclock.nut) and says, at the end of each frame's timed callbacks,
// "Proving rewind: tick N" (on the "Simulation" group) and what it sees. The first wave's launch asks for a point too, before the level lets
// it be written: that one is only previewed.
//@import gameflags.nut
//@import levels/levelclock.nut
//@standard 0 OnProvingRewindCreate

const cScriptLogGroup = 8
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), off by default.
const cSimulationLogGroup = 9
// The ticks after the raider's death the script waits before the level lets its point be
// written: the bombing run's 4 s (Gameplay_BombingRunTimer) and a little.
const cSaveAfterKill = 270
// The ticks the level plays on after a rewind.
const cPlayAfterRewind = 90
const cLastTick = 1800

gRewindTick <- 0
gRewindLevel <- null
gRewindSaid <- {}
gRaiderIn <- false
gRewindGiven <- false
gRaiderGone <- -1
gRewound <- false
gRewindAsked <- false

function RewindSay(text)
{
    LogOutput(cScriptLogGroup, "Proving rewind: tick " + gRewindTick + " " + text, false)
}

// What changes every frame (its clock's tick, what moves) goes to the engine's "Simulation" log
// group (LOG_GROUP_SIMULATION), which the log tells only when asked (--log Simulation); the
// Script group's lines come as things happen.
function RewindTrace(text)
{
    LogOutput(cSimulationLogGroup, "Proving rewind: tick " + gRewindTick + " " + text, false)
}

function RewindWatch(key, text)
{
    if (!(key in gRewindSaid) || gRewindSaid[key] != text)
    {
        gRewindSaid[key] <- text
        RewindSay(text)
    }
}

function RewindNamed(name)
{
    return gRewindLevel.FirstChildWithName(name)
}

class ProvingRewindLogic extends LevelLogic
{
    function OnSpawn()
    {
        local level = OwnerEntity
        RegisterGenerator(level.FirstChildWithName("proving_rewind_gen"))
        ::LevelLogic.OnSpawn.call(this)
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        AddArtilleryBarragePt(level.FirstChildWithName("proving_rewind_zone"))
        AddArtilleryBarrageSpawnPt(level.FirstChildWithName("proving_rewind_gun"))
        AddWaveList("proving_rewind_waves").Activate()
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
}

// The enemy's generator starts generating whenever its doors are open.
class RewindGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function OnRewindGeneratorCreate(entity)
{
    local logic = RewindGeneratorLogic()
    logic.Team = 1
    entity.Logic = logic
    logic.SetupByTable()
}

// The rewind field's soldier: unit PROVING_RAIDER, standing where he is put (the dummy goal keeps
// his run at idle).
class RaiderLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = RaiderMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
    }
}

class RaiderMotionMap extends Anim.MotionMap
{
}

function OnRaiderCreate(entity)
{
    local logic = RaiderLogic()
    logic.SetUnitID("PROVING_RAIDER")
    logic.SetCountry("vardia")
    entity.Logic = logic
}

// Game tag 3: the shapes a passing shot's proximity finds (the soldiers' hit boxes), as a mask.
const cHitBoxTag = 8

// The artillery zone: a proximity volume counting the units whose hit boxes are in it (the
// generator, whose frame reaches into it, has none).
function OnRewindZoneCreate(entity)
{
    local logic = ProximityLogic()
    logic.Proximity.AddTag(cHitBoxTag)
    logic.Proximity.SetFilterByLogicEnts(1)
    logic.EntityCountChangedCallback = function(zone) { ::gRaiderIn = zone.Proximity.EntityCount() > 0 }
    entity.Logic = logic
}

// The bombing run: an artillery barrage of two PROVING_SHELL rounds, 0.5 s apart, from the gun on
// the occupied zone: the first kills the raider while the run still lasts.
function RewindListBarrages(player)
{
    local run = ::ArtilleryBarrage()
    run.DevName = "BARRAGE_B52"
    run.WeaponID = "PROVING_SHELL"
    run.NumberOfExplosions = 2
    run.DelayMin = 0.5
    run.DelayMax = 0.5
    run.SetSpawnPtName("proving_rewind_gun")
    player.AddBarrage(run)
}

// One tick of the level's clock; false once the script is done.
function RewindTick()
{
    ++gRewindTick
    local player = ::GameApp.GetPlayer(0)
    RewindTrace("")
    RewindWatch("money", "money " + player.Money())
    RewindWatch("point", "highest rewindable wave " + ::GameApp.HighestRewindableWaveIndex())
    if (gRewound)
    {
        if (gRewindTick == cPlayAfterRewind)
        {
            RewindSay("the match is won")
            gRewindLevel.Logic.SetMatchWon()
            return false
        }
        return true
    }
    if (gRewindTick == 30)
        RewindListBarrages(player)
    RewindWatch("raider", "zone holds the raider " + gRaiderIn)
    if (gRaiderIn && !gRewindGiven && gRewindTick > 30)
    {
        gRewindGiven = true
        RewindSay("the player is given BARRAGE_B52")
        player.GiveInstantBarrage("BARRAGE_B52", false)
    }
    if (gRewindGiven && !gRaiderIn && gRaiderGone < 0)
        gRaiderGone = gRewindTick
    if (gRaiderGone >= 0 && gRewindTick == gRaiderGone + cSaveAfterKill)
    {
        RewindSay("the level lets its first point be written")
        gRewindLevel.Logic.TutSaveFirstWave = 1
    }
    if (!gRewindAsked && ::GameApp.HighestRewindableWaveIndex() >= 1)
    {
        gRewindAsked = true
        foreach (wave in [0, 1])
        {
            local preview = ::GameApp.RewindPreview(wave)
            RewindSay("rewind preview of wave " + wave + ": money " + preview.Money + " money of player 2 " +
                preview.MoneyPlayer2 + " tickets " + preview.Tickets)
        }
        // The level stands still while the point's save is written and read back, however long
        // that takes, so that the level's last frames are the same in every run.
        RewindSay("the player rewinds to wave 1")
        ::GameApp.Pause(true, null)
        // For the first player's user: nobody's where nobody plays (the player bot's seat). The
        // rewind is asked at this tick, which the frame's callbacks run at its end: the tick's
        // time dates it, so that the match's time goes on from the same second at every frame
        // step.
        ::GameApp.Rewind(player.User(), 1, gRewindTick / 60.0)
    }
    if (gRewindTick == cLastTick)
    {
        RewindSay("the match is lost")
        gRewindLevel.Logic.SetMatchEnded(false)
        return false
    }
    return true
}

function Resume()
{
    if (::GameApp.Paused())
        ::GameApp.Pause(false, null)
    ::GameApp.AddTimedCallback(0.0, Resume)
}

function OnProvingRewindCreate(entity)
{
    // The script's state lives in the game's script machine, which outlasts the level: a level
    // loaded again from its rewind point starts it afresh.
    gRewindTick = 0
    gRewindSaid = {}
    gRaiderIn = false
    gRewindGiven = false
    gRaiderGone = -1
    gRewindAsked = false
    gRewindLevel = entity
    gRewound = ::GameApp.HighestRewindableWaveIndex() >= 1
    entity.Logic = ProvingRewindLogic()
    LevelClock().Start(RewindTick)
    // A level loaded from its rewind point comes paused (the rewind paused the level it left):
    // its game time, and so its clock, goes on once it runs.
    if (gRewound)
        ::GameApp.AddTimedCallback(0.0, Resume)
}
