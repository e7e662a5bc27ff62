// The proving level's script: the first player is given the sample hero and taken through the
// level's gameplay objects one after the other, tick by tick (1/60 s of level time a tick, counted
// from the level's creation: levels/levelclock.nut). Its lines, "Proving: tick N ...", tell what
// each object did and when, as the script sees it at the end of the frame's timed callbacks (what
// moves every tick, the power-up's height and the riders' places, on the "Simulation" group):
// - the hero, wounded, onto the health pickup, which heals it and goes;
// - the player's barrages, listed by the script and given by name: the artillery's shells
//   falling on the enemy's soldier in the artillery zone, the plain timed barrage; the
//   barrage's tutorial events as the level hears them (a line when one differs from the one
//   before);
// - a proximity trigger the hero comes into, then the capture zone the hero stands on until
//   its team has taken it; a neutral build site has come in beside the zone, and where the hero
//   stands it is within its reach: the player uses it as soon as it is offered, the site spawns
//   a capture zone of its own, and the team that takes that zone owns the site;
// - a power-up that drops, lands and hovers, then is used;
// - a teleporter destroyed, which closes its road and opens the bypass;
// - a jeep the hero takes, leaves, takes again and drives until its battery is spent, and a
//   second one it leaves to expire;
// - a third jeep, with two riders on its back, which the enemy's rifleman shoots at: the first
//   hit throws the riders off, and they fall to the ground.
// The match is won once all of that is done (or 30 s in, whatever was left); the level's two
// goals then say how much was done and how soon. A second seat's player (a second local player,
// or a co-op game's joining seat) has his hero at the second spawn point and is put into it.
//@import gameflags.nut
//@import levels/levelclock.nut
//@import levels/seatheroes.nut
//@standard 0 OnProvingLevelCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), off by default.
const cSimulationLogGroup = 9
// A unit's creation type "from a generator" (CREATIONTYPE_FROMGENERATOR): the level's soldiers
// count as generated ones.
const cFromGenerator = 3
// The logic event of a tutorial event, and the tutorial events' ids (TUTORIAL_EVENT).
const cTutorialLogicEvent = 32
const cHeroScene = "units/hero/hero.ekrml"
const cPowerUpScene = "gameplay/powerup/powerup.ekrml"
const cCaptureSiteScene = "gameplay/capture/capture_site.ekrml"
// The tick after which the match is won whatever is left.
const cLastTick = 1800

gProvingTick <- 0
gProvingLevel <- null
gProvingHero <- null
// The tick the player goes into his hero: 5 after it came.
gProvingLockInTick <- -1
// The other seats' heroes and their players' going into them.
gProvingOtherSeats <- OtherSeatHeroes()
gPowerUp <- null
gSite <- null
gSecondSeat <- false
// The player uses the neutral build site once it is offered.
gUseSite <- false
// What was last said of the things watched every tick; a line comes when it changes.
gProvingSaid <- {}

function ProvingSay(text)
{
    LogOutput(cScriptLogGroup, "Proving: tick " + gProvingTick + " " + text, false)
}

// What changes every frame (its clock's tick, what moves) goes to the engine's "Simulation" log
// group (LOG_GROUP_SIMULATION), which the log tells only when asked (--log Simulation); the
// Script group's lines come as things happen.
function ProvingTrace(text)
{
    LogOutput(cSimulationLogGroup, "Proving: tick " + gProvingTick + " " + text, false)
}

// A line when the text watched under the key differs from the last one.
function ProvingWatch(key, text)
{
    if (!(key in gProvingSaid) || gProvingSaid[key] != text)
    {
        gProvingSaid[key] <- text
        ProvingSay(text)
    }
}

// The same for what may change every frame, on the Simulation group.
function Track(key, text)
{
    if (!(key in gProvingSaid) || gProvingSaid[key] != text)
    {
        gProvingSaid[key] <- text
        ProvingTrace(text)
    }
}

function ProvingNamed(name)
{
    return gProvingLevel.FirstChildWithName(name)
}

function MoveTo(entity, x, y, z)
{
    local at = entity.GetMatrix()
    at.Translation = ::Math.Vec3.Construct(x, y, z)
    entity.MoveToXForm(at)
}

function ProvingUnitName(logic)
{
    if (logic == null)
        return "none"
    local name = logic.OwnerEntity.GetName()
    return name == "" ? "unnamed" : name
}

class ProvingLevelLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterHeroSpawner(level.FirstChildWithName("proving_hero_spawn"))
        RegisterHeroSpawner(level.FirstChildWithName("proving_hero_spawn_1"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        AddArtilleryBarragePt(level.FirstChildWithName("proving_artillery_zone"))
        AddArtilleryBarrageSpawnPt(level.FirstChildWithName("proving_gun"))
        // The teleporter's road is open, its bypass closed until the teleporter falls.
        foreach (name in ["proving_teleporter_road", "proving_bypass"])
            level.FirstChildWithName(name).Logic = WaypointLogic()
        level.FirstChildWithName("proving_bypass").Logic.Accessible = false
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
            ProvingWatch("tutorial", "tutorial event " + context.EventID + " " + context.WeaponID + " " + context.CurrentUnitID)
    }
    // A vehicle whose battery ran out under its driver: the text floats up from the vehicle for
    // the players of this machine, as their other floating texts do.
    function ImpactText(text, unit)
    {
        ProvingSay("impact text " + text)
        local at = unit.OwnerEntity.GetPosition()
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
            ::GameApp.GetPlayer(i).SpawnLocText(text, at, ::Math.Vec4.Construct(1, 0.3, 0.1, 1), 0.5)
    }
}

// The level's soldiers stand where they are placed (the dummy goal keeps their run at idle).
class ProvingSoldierLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = ProvingMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
    }
}

class ProvingMotionMap extends Anim.MotionMap
{
}

// The enemy's soldier in the artillery zone (team 1).
function OnProvingTargetCreate(entity)
{
    local logic = ProvingSoldierLogic()
    logic.SetUnitID("PROVING_TARGET")
    logic.SetCountry("vardia")
    logic.Team = 1
    logic.CreationType = cFromGenerator
    entity.Logic = logic
}

// The enemy's rifleman by the jeep with riders: his weapons look for targets whenever he draws
// anew (a soldier's draw enables them half the time).
function OnProvingRiflemanCreate(entity)
{
    local logic = ProvingSoldierLogic()
    logic.SetUnitID("SOLDIER")
    logic.SetCountry("vardia")
    logic.Team = 1
    logic.CreationType = cFromGenerator
    logic.SetRandomlyEnabledTargettingChance(1.0)
    entity.Logic = logic
    // Fired from the muzzle in the soldier's right hand, which it takes as the unit spawns.
    logic.WeaponStation(0).Bank(0).AddWeapon("DEV_RIFLE", "")
}

// The artillery zone: a proximity volume counting the units in it; the artillery's shells fall
// on the occupied zones of the player's team.
function OnProvingZoneCreate(entity)
{
    local logic = ProximityLogic()
    logic.Proximity.SetFilterByLogicEnts(1)
    logic.EntityCountChangedCallback = function(zone) { ProvingSay("artillery zone holds " + zone.Proximity.EntityCount()) }
    entity.Logic = logic
}

// The proximity trigger north of the capture zone: it names what comes into it.
function OnProvingWatchCreate(entity)
{
    local logic = ProximityLogic()
    logic.Proximity.SetFilterByLogicEnts(1)
    logic.Proximity.TrackNewEnts = 1
    logic.NewEntCallback = function(unit) { ProvingSay("trigger entered by " + unit.GetName()) }
    logic.EntityCountChangedCallback = function(watch) { ProvingSay("trigger holds " + watch.Proximity.EntityCount()) }
    entity.Logic = logic
}

// The teleporter: its destruction closes the road through it and opens the bypass.
function OnProvingTeleporterCreate(entity)
{
    local logic = TeleporterLogic()
    logic.SetUnitID("PROVING_TELEPORTER")
    logic.SetCountry("vardia")
    logic.ExitPathName = "proving_teleporter_road"
    logic.DestroyedPathNameDisable = "proving_teleporter_road"
    logic.DestroyedPathNameEnable = "proving_bypass"
    entity.Logic = logic
}

// The player's barrages, given by their developer names: five shells of the proving shell from
// the gun on the occupied artillery zone, 0.49 s apart; a plain barrage of 1.5 s.
function ProvingListBarrages(player)
{
    local artillery = ::ArtilleryBarrage()
    artillery.DevName = "PROVING_ARTILLERY"
    artillery.WeaponID = "PROVING_SHELL"
    artillery.NumberOfExplosions = 5
    artillery.DelayMin = 0.49
    artillery.DelayMax = 0.49
    artillery.SetSpawnPtName("proving_gun")
    player.AddBarrage(artillery)
    local effect = ::Barrage()
    effect.DevName = "PROVING_EFFECT"
    effect.Duration = 1.5
    player.AddBarrage(effect)
}

// The things the script watches every tick.
function ProvingWatchTheLevel(player)
{
    ProvingWatch("unit", "player's unit " + ProvingUnitName(player.CurrentUnit()))
    if (gProvingHero != null)
        ProvingWatch("hero", "hero hp " + gProvingHero.Logic.HitPoints)
    ProvingWatch("pickup", "health pickup " + (ProvingNamed("proving_health") != null ? "there" : "gone"))
    local target = ProvingNamed("proving_target")
    ProvingWatch("target", "target hp " + (target != null ? target.Logic.HitPoints : 0))
    local zone = ProvingNamed("proving_capture").Logic
    ProvingWatch("zone", "capture zone leading " + zone.LeadingTeam + " captured " + zone.CapturedTeam)
    if (gSite != null && gSite.Logic != null)
        ProvingWatch("site", "proving_site owner " + gSite.Logic.OwnerTeam())
    ProvingWatch("road", "road " + ProvingNamed("proving_teleporter_road").Logic.Accessible + " bypass " +
          ProvingNamed("proving_bypass").Logic.Accessible)
    foreach (name in ["proving_jeep", "proving_jeep_left"])
    {
        local jeep = ProvingNamed(name)
        ProvingWatch(name, name + " " + (jeep != null && jeep.Logic.HitPoints > 0 ? "runs" : "destroyed"))
    }
    local riderJeep = ProvingNamed("proving_rider_jeep")
    ProvingWatch("riderjeep", "proving_rider_jeep " + (riderJeep != null ? "hp " + riderJeep.Logic.HitPoints : "gone"))
    // The riders stay below the jeep (as its children) when it throws them off; they go with it.
    foreach (name in ["jeep_rider_0", "jeep_rider_1"])
    {
        local rider = riderJeep != null ? riderJeep.FirstChildWithName(name) : null
        if (rider != null)
        {
            local at = rider.GetPosition()
            Track(name, name + " at " + at.x + " " + at.y + " " + at.z)
        }
    }
    if (gPowerUp != null)
        Track("powerup", "power-up " + (gPowerUp.Logic != null ? "at " + gPowerUp.GetPosition().y : "gone"))
}

// One tick of the level's clock; false once the script is done.
function ProvingTick()
{
    ++gProvingTick
    local player = ::GameApp.GetPlayer(0)
    if (gProvingTick >= 30 && (gProvingTick - 30) % 60 == 0)
        gProvingOtherSeats.Spawn(gProvingTick + 5)
    gProvingOtherSeats.Step(gProvingTick)
    if (gProvingTick >= 30 && gProvingHero == null)
    {
        gProvingHero = SpawnTheFirstHero(cHeroScene, ProvingNamed("proving_hero_spawn"))
        if (gProvingHero != null)
        {
            // A co-op game's joiner has the second seat: his hero comes at the second spawn
            // point, 4 south of the first.
            gSecondSeat = gProvingHero.GetPosition().z < -18
            gProvingHero.SetName("proving_hero")
            gProvingLockInTick = gProvingTick + 5
        }
    }
    if (gProvingTick == gProvingLockInTick)
        player.LockInUnitDirect(gProvingHero.Logic)
    // The site offers itself at its next scan (9 to 21 ticks): the player uses it then, as the
    // use button would.
    if (gUseSite && player.HasNearbyBuildSite())
    {
        gUseSite = false
        ProvingSay("the player uses proving_site: " + player.UseNearbyBuildSite())
    }
    switch (gProvingTick)
    {
    case 45:
        // The hero comes out of a fight with a fifth of its hit points.
        if (gProvingHero != null)
            gProvingHero.Logic.HitPoints = gProvingHero.Logic.MaxHitPoints / 5
        break
    case 50:
        ProvingSay("hero onto the health pickup")
        if (gProvingHero != null)
            MoveTo(gProvingHero, 5.5, 0, -16)
        break
    case 60:
        ProvingListBarrages(player)
        break
    case 90:
        ProvingSay("the player is given PROVING_ARTILLERY")
        player.GiveInstantBarrage("PROVING_ARTILLERY", false)
        break
    case 100:
        ProvingSay("hero into the trigger")
        if (gProvingHero != null)
            MoveTo(gProvingHero, -8, 0, -10)
        // The neutral build site comes in 4.5 south of the capture zone, out of the hero's
        // reach for now; the level lists it as a small site. Another machine's level clock may
        // be ahead of this one's: a use it sends before the site is here waits for the site.
        gSite = gProvingLevel.SpawnChild(cCaptureSiteScene)
        MoveTo(gSite, -8, 0, -20.5)
        gSite.SetName("proving_site")
        gProvingLevel.Logic.RegisterBuildSiteSmall(gSite)
        ProvingSay("proving_site comes in")
        break
    case 120:
        // The zone's scans come 0.15 to 0.35 s apart (9 to 21 ticks, drawn from the game's
        // synchronised generator, so how long the capture takes depends on every draw before
        // it): the first that counts the hero comes by tick 141, and the twentieth, which
        // takes the zone (its 5 s in scans of 0.25 s), by tick 141 + 19 x 21 = 540. The hero
        // stays on it until the jeeps, at 560. It stands by the zone's south edge, 2.25 south
        // of the zone's middle and 2.25 north of the neutral build site's, a metre west of
        // their line (the second seat's hero, a co-op game's joiner's, a metre east, so that
        // the two do not push each other out): 2.46 from either middle, within the reach of
        // the zone (2.83), of the site and of the zone the site spawns (2.87). The first seat's
        // player uses the site once it is offered; over the network the other machine hears of
        // it, and its site spawns its zone too.
        ProvingSay("hero onto the capture zone")
        if (gProvingHero != null)
            MoveTo(gProvingHero, gSecondSeat ? -7 : -9, 0, -18.25)
        gUseSite = !gSecondSeat
        break
    case 150:
        gPowerUp = gProvingLevel.SpawnChild(cPowerUpScene)
        MoveTo(gPowerUp, 0, 5, -8)
        ProvingSay("power-up comes in at 5")
        break
    case 200:
        ProvingSay("teleporter destroyed")
        ProvingNamed("proving_teleporter").Logic.ForceDestroy()
        break
    case 240:
        ProvingSay("the player is given PROVING_EFFECT")
        player.GiveInstantBarrage("PROVING_EFFECT", false)
        break
    case 320:
        ProvingSay("power-up used " + gPowerUp.Logic.TryToUse(0))
        break
    case 560:
        ProvingSay("the hero takes proving_jeep_left: " + ProvingNamed("proving_jeep_left").Logic.TryToUse(player))
        break
    case 580:
        ProvingSay("the hero leaves proving_jeep_left")
        player.UnlockFromUnit(true)
        break
    case 600:
        ProvingSay("the hero takes proving_jeep: " + ProvingNamed("proving_jeep").Logic.TryToUse(player))
        break
    case 660:
        ProvingSay("the hero leaves proving_jeep")
        player.UnlockFromUnit(true)
        break
    case 680:
        ProvingSay("the hero takes proving_jeep again: " + ProvingNamed("proving_jeep").Logic.TryToUse(player))
        break
    }
    ProvingWatchTheLevel(player)
    // The hero's two jeeps spent, and the rifleman's work on the third done (when his shots
    // come, the game's synchronised draws decide).
    local jeepsGone = ProvingNamed("proving_jeep") == null && ProvingNamed("proving_jeep_left") == null
    local riderJeepGone = ProvingNamed("proving_rider_jeep") == null
    if (gProvingTick == cLastTick || (gProvingTick > 680 && jeepsGone && riderJeepGone))
    {
        ProvingSay("the match is won")
        ReportTheGoals()
        gProvingLevel.Logic.SetMatchWon()
        return false
    }
    return true
}

// The level's two goals as the match is won: the second (the level's completion) the two
// jeeps spent, the first (the other measure) the ticks taken of the level's limit.
function ReportTheGoals()
{
    local spent = 0
    foreach (name in ["proving_jeep", "proving_jeep_left"])
        spent += ProvingNamed(name) == null ? 1 : 0
    gProvingLevel.Logic.RationTicketProgress(1, spent, 2)
    gProvingLevel.Logic.RationTicketProgress(0, gProvingTick, cLastTick)
}

function OnProvingLevelCreate(entity)
{
    // The depth of field of the cameras of units a player uses (the jeeps' among them), which
    // each blends in from the one in force as the player takes its unit.
    UseUnitCamera.SetDepthOfField(12.0, 6.0, 3.0, 200.0)
    gProvingLevel = entity
    entity.Logic = ProvingLevelLogic()
    LevelClock().Start(ProvingTick)
}
