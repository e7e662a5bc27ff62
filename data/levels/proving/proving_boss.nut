// The proving level's boss field: the enemy's wave list sends the warlord (PROVING_WARLORD, a
// unit of type BOSS whose scene marks him as the level's boss) out of its generator, where he
// stands in the players' artillery zone. He fights in two stages of 250 hit points each. As he
// comes, every local player's HUD shows the boss's bar: his icon, his name, his stage (1) and the
// health left in it, full. A second after he is in the zone the first player is given the
// artillery ("PROVING_BOSS_ARTILLERY"): six PROVING_SHELL rounds of 100 from the gun above, a
// second apart, on the warlord's 500 hit points. The first two take 100 each (400, 300 left);
// the third would carry him into his second stage, where the hit stops one hit point below its
// top (249 left): the bar shows stage 2 and fills again, and the HUD's message names him and
// says "Stage 2". The fourth and fifth take 100 each (149, 49) and the sixth kills him; the bar goes as he
// leaves the level. Two seconds later the match is won. The script counts the level time from the
// level's creation in ticks of 1/60 s (levels/levelclock.nut) and says, at the end of each
// frame's timed callbacks, "Proving boss: tick N" and what it sees whenever that changes.
//@import gameflags.nut
//@import levels/levelclock.nut
//@standard 0 OnProvingBossCreate

const cScriptLogGroup = 8
const cUnitDestroyedEvent = 0
// The ticks the warlord stands in the zone, his bar full, before the artillery is given.
const cArtilleryAfterArrival = 60
// The ticks the level plays on once the warlord is gone.
const cPlayAfterTheBoss = 120
const cLastTick = 1800
// The warlord's stages, and the artillery's rounds that wear both down.
const cWarlordStages = 2
const cArtilleryRounds = 6

gBossTick <- 0
gBossLevel <- null
gBossSaid <- {}
gWarlord <- null
gWarlordIn <- false
gWarlordDown <- false
gArrived <- -1
gBossGiven <- false
gGone <- -1

function BossSay(text)
{
    LogOutput(cScriptLogGroup, "Proving boss: tick " + gBossTick + " " + text, false)
}

function BossWatch(key, text)
{
    if (!(key in gBossSaid) || gBossSaid[key] != text)
    {
        gBossSaid[key] <- text
        BossSay(text)
    }
}

class ProvingBossLogic extends LevelLogic
{
    function OnSpawn()
    {
        local level = OwnerEntity
        RegisterGenerator(level.FirstChildWithName("proving_boss_gen"))
        ::LevelLogic.OnSpawn.call(this)
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        RegisterGoalBox(level.FirstChildWithName("proving_boss_goalbox"))
        AddArtilleryBarragePt(level.FirstChildWithName("proving_boss_zone"))
        AddArtilleryBarrageSpawnPt(level.FirstChildWithName("proving_boss_gun"))
        AddWaveList("proving_boss_waves").Activate()
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }

    // The level's boss registers as he spawns.
    function OnRegisterBoss(entity)
    {
        BossSay("boss " + entity.Logic.UnitID + " registered")
    }
}

// The enemy's generator starts generating whenever its doors are open.
class BossGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function OnBossGeneratorCreate(entity)
{
    local logic = BossGeneratorLogic()
    logic.Team = 1
    entity.Logic = logic
    logic.SetupByTable()
}

// The players' goal box (team 0).
function OnBossGoalBoxCreate(entity)
{
    local logic = GoalBoxLogic()
    logic.SetUnitID("DEV_GOALBOX")
    logic.SetCountry("vardia")
    logic.Team = 0
    entity.Logic = logic
}

// The warlord: unit PROVING_WARLORD, standing where he is put (the dummy goal keeps his run at
// idle).
class WarlordLogic extends CharacterLogic
{
    function OnSpawn()
    {
        // His stages are counted before he registers as the level's boss, whose bar shows them.
        StageCount = cWarlordStages
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = WarlordMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
        RegisterForLevelEvent(cUnitDestroyedEvent, OnWarlordDestroyed)
        ::gWarlord = this
    }
    // A stage begins, counted from 0: his second is 1.
    function OnStageChanged(stage)
    {
        BossSay("the warlord enters stage " + (stage + 1))
    }
}

class WarlordMotionMap extends Anim.MotionMap
{
}

function OnWarlordCreate(entity)
{
    local logic = WarlordLogic()
    logic.SetUnitID("PROVING_WARLORD")
    logic.SetCountry("vardia")
    entity.Logic = logic
}

function OnWarlordDestroyed(unit)
{
    ::gWarlordDown = true
    BossSay("the warlord is destroyed")
}

// Game tag 3: the shapes a passing shot's proximity finds (the soldiers' hit boxes), as a mask.
const cHitBoxTag = 8

// The artillery zone: a proximity volume counting the units whose hit boxes are in it.
function OnBossZoneCreate(entity)
{
    local logic = ProximityLogic()
    logic.Proximity.AddTag(cHitBoxTag)
    logic.Proximity.SetFilterByLogicEnts(1)
    logic.EntityCountChangedCallback = function(zone) { ::gWarlordIn = zone.Proximity.EntityCount() > 0 }
    entity.Logic = logic
}

// The artillery: six PROVING_SHELL rounds from the gun on the occupied zone, a second apart.
function BossListBarrages(player)
{
    local artillery = ::ArtilleryBarrage()
    artillery.DevName = "PROVING_BOSS_ARTILLERY"
    artillery.WeaponID = "PROVING_SHELL"
    artillery.NumberOfExplosions = cArtilleryRounds
    artillery.DelayMin = 1.0
    artillery.DelayMax = 1.0
    artillery.SetSpawnPtName("proving_boss_gun")
    player.AddBarrage(artillery)
}

// One tick of the level's clock; false once the match is over.
function BossTick()
{
    ++gBossTick
    local player = ::GameApp.GetPlayer(0)
    if (gBossTick == 30)
        BossListBarrages(player)
    BossWatch("zone", "zone holds the warlord " + gWarlordIn)
    local alive = gWarlord != null && !gWarlordDown
    BossWatch("warlord", alive ? "warlord hp " + gWarlord.HitPoints + " of " + gWarlord.MaxHitPoints : "no warlord")
    if (gWarlordIn && gArrived < 0)
        gArrived = gBossTick
    if (!gBossGiven && gArrived >= 0 && gBossTick == gArrived + cArtilleryAfterArrival)
    {
        gBossGiven = true
        BossSay("the player is given PROVING_BOSS_ARTILLERY")
        player.GiveInstantBarrage("PROVING_BOSS_ARTILLERY", false)
    }
    if (gBossGiven && !alive && gGone < 0)
        gGone = gBossTick
    if (gGone >= 0 && gBossTick == gGone + cPlayAfterTheBoss)
    {
        BossSay("the match is won")
        gBossLevel.Logic.SetMatchWon()
        return false
    }
    if (gBossTick == cLastTick)
    {
        BossSay("the match is lost")
        gBossLevel.Logic.SetMatchEnded(false)
        return false
    }
    return true
}

function OnProvingBossCreate(entity)
{
    gBossTick = 0
    gBossSaid = {}
    gWarlord = null
    gWarlordIn = false
    gWarlordDown = false
    gArrived = -1
    gBossGiven = false
    gGone = -1
    gBossLevel = entity
    entity.Logic = ProvingBossLogic()
    LevelClock().Start(BossTick)
}
