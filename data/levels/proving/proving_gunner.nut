// The proving level's gunner field: each local player, as he joins (the first at the start, a
// second with start on a gamepad of his own), is given the sample hero, free to climb into the
// vehicles of its team ("ExtraMode"), standing by a door of the jeep: the first player's by the
// driver's door, the second's by the gunner's. The players' enter buttons take their heroes
// into the seats and out; the gunner's trigger fires the gun of his seat at the soldier ahead.
// The script counts the level time from the level's creation in ticks of 1/60 s
// (levels/levelclock.nut) and says at the end of each frame's timed callbacks, "Proving gunner:
// tick N ...", whom it gave a hero and what the soldier's hit points became. The match is won a
// minute in.
//@import gameflags.nut
//@import levels/levelclock.nut
//@standard 0 OnProvingGunnerCreate

const cScriptLogGroup = 8
// A unit's creation type "from a generator" (CREATIONTYPE_FROMGENERATOR): the soldier counts as
// a generated one.
const cFromGenerator = 3
const cHeroScene = "units/hero/hero.ekrml"
// The first hero comes this many ticks in; the hero of a player is his this many after it came.
const cFirstHeroTick = 30
const cLockDelay = 5
const cLastTick = 3600

gGunnerTick <- 0
gGunnerLevel <- null
// Per local player: his hero, and the tick it came.
gHeroes <- [null, null]
gHeroTicks <- [-1, -1]
gTargetHitPoints <- -1

function GunnerSay(text)
{
    LogOutput(cScriptLogGroup, "Proving gunner: tick " + gGunnerTick + " " + text, false)
}

function GunnerNamed(name)
{
    return gGunnerLevel.FirstChildWithName(name)
}

class ProvingGunnerLogic extends LevelLogic
{
}

// The jeep: of the players' team, with a gun for each seat (station 0 the driver's, station 1
// the gunner's, each the hero's rifle aiming at its player's reticle (PROVING_JEEP_GUN), from
// the jeep's muzzle above its bonnet, a child of its scene that is there once it spawns), and
// the user-control goal as its master goal, which steps the guns of the seated players'
// stations by their input.
class GunnerJeepLogic extends WheeledVehicleLogic
{
    function OnSpawn()
    {
        WeaponStation(0).Bank(0).AddWeapon("PROVING_JEEP_GUN", "")
        WeaponStation(1).Bank(0).AddWeapon("PROVING_JEEP_GUN", "")
        ::Logic.OnSpawn.call(this)
        GoalDriven.MasterGoal = ::VehicleUnderUserControlGoal()
    }
}

function OnGunnerJeepCreate(entity)
{
    local logic = GunnerJeepLogic()
    logic.SetUnitID("PROVING_GUNNER_JEEP")
    logic.SetCountry("vardia")
    logic.Team = 0
    entity.Logic = logic
}

class GunnerMotionMap extends Anim.MotionMap
{
}

class GunnerTargetLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = GunnerMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
    }
}

function OnGunnerTargetCreate(entity)
{
    local logic = GunnerTargetLogic()
    logic.SetUnitID("PROVING_TARGET")
    logic.SetCountry("vardia")
    logic.Team = 1
    logic.CreationType = cFromGenerator
    entity.Logic = logic
}

// Where player i's hero stands: on the ground by the jeep's door of seat i, facing north.
function HeroSpot(i)
{
    local jeep = GunnerNamed("proving_gunner_jeep")
    local at = jeep.GetMatrix()
    local p = jeep.GetPosition()
    at.Translation = ::Math.Vec3.Construct(p.x + (i == 0 ? 1.5 : -1.5), 0, p.z + (i == 0 ? 0.3 : -0.5))
    return at
}

function GiveHeroes()
{
    for (local i = 0; i < 2; ++i)
    {
        local player = ::GameApp.GetPlayer(i)
        if (player == null || gGunnerTick < cFirstHeroTick)
            continue
        if (gHeroes[i] == null)
        {
            local hero = player.SpawnSelectableUnit(cHeroScene)
            hero.SetName("proving_gunner_hero_" + i)
            hero.MoveToXForm(HeroSpot(i))
            gHeroes[i] = hero
            gHeroTicks[i] = gGunnerTick
            GunnerSay("player " + i + " is given proving_gunner_hero_" + i)
        }
        else if (gGunnerTick == gHeroTicks[i] + cLockDelay)
        {
            gHeroes[i].Logic.ExtraMode = 1
            player.LockInUnitDirect(gHeroes[i].Logic)
            GunnerSay("player " + i + " takes proving_gunner_hero_" + i)
        }
    }
}

// One tick of the level's clock; false once the script is done.
function GunnerTick()
{
    ++gGunnerTick
    GiveHeroes()
    local target = GunnerNamed("proving_gunner_target")
    local hitPoints = target != null ? target.Logic.HitPoints : 0
    if (hitPoints != gTargetHitPoints)
    {
        gTargetHitPoints = hitPoints
        GunnerSay("proving_gunner_target hp " + hitPoints)
    }
    if (gGunnerTick == cLastTick)
    {
        GunnerSay("the match is won")
        gGunnerLevel.Logic.SetMatchWon()
        return false
    }
    return true
}

function OnProvingGunnerCreate(entity)
{
    gGunnerLevel = entity
    entity.Logic = ProvingGunnerLogic()
    LevelClock().Start(GunnerTick)
}
