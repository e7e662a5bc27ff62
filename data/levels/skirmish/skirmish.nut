// The skirmish level's script: its level logic registers the ground and the heroes' spawn points,
// puts the players' cameras at the level's camera point and, half a second in, gives each player
// the sample hero at the spawn point (each seat's at its own in a co-op game over the network),
// with a hint of the key that takes control of it. The sentry and the riflemen get their logics
// here; the riflemen carry the skirmish rifle and fire at what comes within its reach. The match
// ends 20 s into the level, after a line giving each hero's hit points: won when the heroes shot a
// rifleman (nothing else of the level fires at them), lost when none fell. Its lines: "Skirmish:
// hero I at X Z" as a hero comes, "Skirmish: hero I stands at X Z" at a whole second after where
// the hero stands elsewhere than the line before said, "Skirmish: NAME destroyed", "Skirmish: hero
// I has H of M hit points".
//@import gameflags.nut
//@standard 0 OnSkirmishLevelCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The unit's "UNIT_DESTROYED" level event (LEVEL_EVENT_UNIT_DESTROYED).
const cUnitDestroyedEvent = 0
// A unit's creation type "from a generator" (CREATIONTYPE_FROMGENERATOR): weapons take a unit
// the level placed as a target only while a player steers it, so the level's soldiers count as
// generated ones.
const cFromGenerator = 3
// The hero's scene, and the seconds into the level that the hero comes and the match ends.
const cHeroScene = "units/hero/hero.ekrml"
const cHeroComes = 0.5
const cMatchEnds = 20.0

class SkirmishLevelLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("skirmish_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("skirmish_level_bounds"))
        RegisterHeroSpawner(level.FirstChildWithName("skirmish_hero_spawn"))
        RegisterHeroSpawner(level.FirstChildWithName("skirmish_hero_spawn_1"))
        RegisterCameraPoint(level.FirstChildWithName("skirmish_start_camera"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
}

// Each player's hero: the sample hero spawned for the player (which takes it as its hero) and
// moved to the level's spawn point. In a co-op game over the network each seat's player has its
// hero at its seat's spawn point instead: this machine spawns the heroes of the seats it plays
// and the other machine puts up its copies at its own, looking again each second until a seat's
// player has taken its seat (a slow machine's level is ready later).
function SpawnTheHeroes(level)
{
    local mode = ::GameApp.GameMode()
    if (mode.IsNet() && mode.IsCoOp())
    {
        SpawnTheSkirmishSeatHeroes()
        return
    }
    local spawn = level.FirstChildWithName("skirmish_hero_spawn")
    for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
    {
        local hero = ::GameApp.GetPlayer(i).SpawnSelectableUnit(cHeroScene)
        if (hero == null)
            continue
        hero.MoveToXForm(spawn.GetMatrix())
        local at = hero.GetPosition()
        LogOutput(cScriptLogGroup, "Skirmish: hero " + i + " at " + at.x + " " + at.z, false)
        SkirmishHintTheHero(i, hero)
    }
}

// A newcomer's opening hint, once for each player of this machine as the player's hero comes:
// over the hero, where the player points, how to take control of it, in the key the sample tree
// binds to taking control of a hero, a turret or a vehicle (E).
gSkirmishHeroHinted <- {}
// How long the hint stays over the hero.
const cHintSeconds = 6.0

function SkirmishHintTheHero(i, hero)
{
    if (i in ::gSkirmishHeroHinted)
        return
    ::gSkirmishHeroHinted[i] <- true
    local text = ::LocMgr.LocString("Skirmish_Hint_TakeControl").ToCString()
    ::GameApp.GetPlayer(i).SpawnText(text, hero.GetPosition(), ::Math.Vec4.Construct(1.0, 1.0, 1.0, 1.0), 1.0, cHintSeconds, false)
}

// (Named for this level: every level's script defines its functions in the one root table, where
// the dev level's function of a shared name would take this one's place, or this one the dev
// level's.)
function SpawnTheSkirmishSeatHeroes()
{
    for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
    {
        local hero = ::GameApp.GetPlayer(i).SpawnSeatHero()
        if (hero == null)
            continue
        local at = hero.GetPosition()
        LogOutput(cScriptLogGroup, "Skirmish: hero " + i + " at " + at.x + " " + at.z, false)
        SkirmishHintTheHero(i, hero)
    }
    ::GameApp.AddTimedCallback(1.0, SpawnTheSkirmishSeatHeroes)
}

// What was last said of where each player's hero stands, by player.
gHeroStands <- {}

// Where each player's hero stands, looked at each second from the first after the heroes came
// on: a line when it stands elsewhere than the last line said.
function ReportTheHeroes()
{
    for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
    {
        local hero = ::GameApp.GetPlayer(i).Hero()
        if (hero == null)
            continue
        local at = hero.GetPosition()
        local text = "Skirmish: hero " + i + " stands at " + at.x + " " + at.z
        if (!(i in gHeroStands) || gHeroStands[i] != text)
        {
            gHeroStands[i] <- text
            LogOutput(cScriptLogGroup, text, false)
        }
    }
    GameApp.AddTimedCallback(1.0, ReportTheHeroes)
}

// The riflemen the heroes shot.
gRiflemenDown <- 0

// The match's end: each player's hero's hit points (what the riflemen's hits left), then the
// result: the players won by a rifleman their heroes shot, and lost doing nothing.
function EndTheMatch(logic)
{
    for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
    {
        local hero = ::GameApp.GetPlayer(i).Hero()
        if (hero != null)
            LogOutput(cScriptLogGroup, "Skirmish: hero " + i + " has " + hero.Logic.HitPoints + " of " + hero.Logic.MaxHitPoints + " hit points", false)
    }
    if (::gRiflemenDown > 0)
        logic.SetMatchWon()
    else
        logic.SetMatchEnded(false)
}

// A soldier of the level: standing where it is placed, of the team given; a destroyed one says
// so and leaves the level.
class SkirmishSoldierLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = SkirmishMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        // It stands: the dummy goal keeps its run blend at idle.
        MasterGoal = DummyInfantryGoal()
        // Its weapons look for targets whenever it draws anew (a soldier's draw enables them
        // half the time).
        SetRandomlyEnabledTargettingChance(1.0)
        RegisterForLevelEvent(cUnitDestroyedEvent, OnSkirmishSoldierDestroyed)
    }
}

class SkirmishMotionMap extends Anim.MotionMap
{
}

function OnSkirmishSoldierDestroyed(unit)
{
    LogOutput(cScriptLogGroup, "Skirmish: " + unit.OwnerEntity.GetName() + " destroyed", false)
    if (unit.Team == 1)
        ++::gRiflemenDown
    unit.OwnerEntity.Delete()
}

function SkirmishMakeSoldier(entity, unit, team)
{
    local logic = SkirmishSoldierLogic()
    logic.SetUnitID(unit)
    logic.SetCountry("vardia")
    logic.Team = team
    logic.CreationType = cFromGenerator
    entity.Logic = logic
    return logic
}

// The sentry: of the players' team (0), unarmed; it takes ten hits, so that it falls seconds
// after the hero has come.
function OnSkirmishSentryCreate(entity)
{
    SkirmishMakeSoldier(entity, "SKIRMISH_SENTRY", 0)
}

// A rifleman: of the enemy (team 1), with the skirmish rifle in bank 0 of station 0, fired from
// the muzzle in the soldier's right hand (which the soldier's scene gives it as the unit spawns).
function OnSkirmishRiflemanCreate(entity)
{
    local logic = SkirmishMakeSoldier(entity, "SOLDIER", 1)
    logic.WeaponStation(0).Bank(0).AddWeapon("SKIRMISH_RIFLE", "")
}

function OnSkirmishLevelCreate(entity)
{
    local logic = SkirmishLevelLogic()
    entity.Logic = logic
    GameApp.AddTimedCallback(cHeroComes, function() : (entity) {
        SpawnTheHeroes(entity)
        GameApp.AddTimedCallback(1.0, ReportTheHeroes)
    })
    GameApp.AddTimedCallback(cMatchEnds, function() : (logic) { EndTheMatch(logic) })
}
