// The development level's script: its level logic registers the level's objects (a trigger
// volume over the generator's exit among them), makes the road's points waypoints, starts the
// windmill's smoke, sends its wave list through the spawn generator, puts the players'
// cameras at the level's camera point and plays the effects table's smoke when it spawns; a
// second into the level it shows the players' HUDs. In a co-op game over the network it opens
// with its fly-over for each person playing here, and its waves begin to ready once the fly-overs
// are over (at once where nobody flies one). The match ends by its outcome: won once the
// last wave is out and no enemy is left, lost when the goal box falls. The generator, the goal
// box and the build sites get their logics here, and the turret nest by the south site its
// audio zone's.
//@import gameflags.nut
//@standard 0 OnDevLevelCreate

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default; the
// script compiler does not know the engine's constants.
const cScriptLogGroup = 8
// The game's "WaveList" log group (Debug_Log_Flags_WaveList), which the wave lines go to.
const cWaveListLog = 28
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), which the log tells only when asked
// (--log Simulation): what comes again and again as units walk (the trigger volume's lines).
const cSimulationLog = 9
// The waypoints' flight-path type (PATH_TYPE_FLYING_PATH).
const cFlyingPath = 4
// The logic event that carries a tutorial event, and the tutorial event of a goal box's health
// (TUTORIAL_EVENT_GOALBOXTICKETSCHANGED), whose Extra is the team's share of it left.
const cTutorialLogicEvent = 32
const cGoalBoxTicketsChanged = 36

class DevLevelLogic extends LevelLogic
{
    // The players' goal box reports its health at each hit that changes it, as their gauges read
    // it: a box that fell has nothing left from the hit that felled it, and the match, which ends
    // in that frame, scores it so before the box's own next tick.
    function HandleLogicEventScript(id, context)
    {
        if (id == cTutorialLogicEvent && context != null && context.EventID == cGoalBoxTicketsChanged)
            RationTicketProgress(1, context.Extra, 1.0)
    }
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        ::gLevel = this
        local level = OwnerEntity
        RegisterNamedObject(level.FirstChildWithName("dev_crate"))
        RegisterNamedObject(level.FirstChildWithName("dev_tower"))
        local ground = level.FirstChildWithName("dev_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("dev_level_bounds"))
        ::Effects.SpawnFx(level.FirstChildWithName("dev_windmill"), "levels/dev/smoke.fxml", -1)
        // The road's points are waypoints (named ones join the level's named points as they
        // spawn); the start is the level's path start.
        local start = MakeWaypoints(level, "dev_road_start")
        RegisterPathStart(start)
        // The main road: the generator's exit path and the goal box's road are waypoints too;
        // the generator's units walk out along the exit, then down the nearest road start, the
        // goal box's. The wave list sends its waves through the generator.
        RegisterExitGenStart(MakeWaypoints(level, "dev_gen_exit"))
        RegisterPathStart(MakeWaypoints(level, "dev_goal_road"))
        RegisterGenerator(level.FirstChildWithName("gen_north"))
        RegisterGoalBox(level.FirstChildWithName("dev_goalbox"))
        RegisterTriggerVolume(level.FirstChildWithName("dev_gen_watch"))
        // The road's build sites, then the one before the crate, where the players buy turrets,
        // and the spawn points of the first and the second player's heroes.
        foreach (name in ["dev_site_south", "dev_site_bend", "dev_site_west", "dev_site"])
            RegisterBuildSiteSmall(level.FirstChildWithName(name))
        RegisterHeroSpawner(level.FirstChildWithName("dev_hero_spawn"))
        RegisterHeroSpawner(level.FirstChildWithName("dev_hero_spawn_1"))
        // The enemy's flights: the two flight paths of the name "dev_air" and its goal road,
        // and the helicopter's road.
        RegisterFlightPathStart(MakeFlightPath(level, "dev_air"))
        local second = MakeFlightPath(level, "dev_air_b")
        second.SetName("dev_air")
        RegisterFlightPathStart(second)
        local goal = MakeWaypoints(level, "dev_air_goal")
        goal.SetName("dev_air")
        RegisterPathStart(goal)
        RegisterPathStart(MakeWaypoints(level, "dev_heli"))
        // The fly-over: a player's "BeginCameraPath" with its first point's name flies it.
        RegisterCameraPathStart(PathEntity.AsPathEntity(level.FirstChildWithName("dev_intro_0")))
        ::gWaves = AddWaveList("dev_waves")
        local mode = ::GameApp.GameMode()
        if (!mode.IsNet() || !mode.IsCoOp())
            ::gWaves.Activate()
        // The players' top-down cameras start at the level's camera points: player i at point
        // i, the last point for those beyond.
        RegisterCameraPoint(level.FirstChildWithName("dev_start_camera"))
        local points = CameraPointCount()
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(i < points ? i : points - 1))
        }
        // The effects table's smoke puffs once from the windmill's foot, with its click, and
        // shakes the cameras of the players near enough.
        ::GameEffects.PlayEffect(level.FirstChildWithName("dev_windmill"), "DevSmoke")
    }
    // A fly-over is over (flown or skipped).
    function OnPathCameraFinished(name)
    {
        if (::gFlyOvers > 0)
            --::gFlyOvers
        LogOutput(cScriptLogGroup, "Dev level: the fly-over " + name + " is over", false)
        if (::gFlyOvers == 0)
            StartTheWaves()
    }
    // The level's waves report here: the list has sent its last wave, and later nothing of
    // the enemy is left (its soldiers destroyed or at the goal box).
    function OnWaveListFinished(list)
    {
        LogOutput(cWaveListLog, "Wave script: " + list.Name() + " finished", false)
    }
    // The last wave is out and nothing of the enemy is left: the players have won.
    function OnNoWavesOrEnemiesLeft()
    {
        LogOutput(cWaveListLog, "Wave script: no waves or enemies left", false)
        SetMatchWon()
    }

    // The trigger volume over the generator's exit: soldiers coming out and walking on.
    function OnGenWatchEnter(unit)
    {
        LogOutput(cSimulationLog, "Trigger volume dev_gen_watch entered by " + unit.OwnerEntity.GetName(), false)
    }
    function OnGenWatchExit(unit)
    {
        LogOutput(cSimulationLog, "Trigger volume dev_gen_watch left by " + unit.OwnerEntity.GetName(), false)
    }
}

// Gives the points of the chain that starts at the named point their waypoint logic, found by
// following the next points; returns the start.
function MakeWaypoints(level, name)
{
    local start = PathEntity.AsPathEntity(level.FirstChildWithName(name))
    local seen = {}
    local pending = [start]
    while (pending.len() > 0)
    {
        local point = pending.pop()
        if (point.GetName() in seen)
            continue
        seen[point.GetName()] <- true
        point.Logic = WaypointLogic()
        for (local i = 0; i < point.NextPointCount(); ++i)
            pending.push(point.NextPoint(i))
    }
    return start
}

// Makes the chain that starts at the named point waypoints of the flight-path type; returns the
// start.
function MakeFlightPath(level, name)
{
    local start = MakeWaypoints(level, name)
    local pending = [start]
    while (pending.len() > 0)
    {
        local point = pending.pop()
        point.Logic.PathType = cFlyingPath
        for (local i = 0; i < point.NextPointCount(); ++i)
            pending.push(point.NextPoint(i))
    }
    return start
}

// The spawn generator: it starts generating whenever its doors are open, so each wave the level
// hands it comes out as soon as it opens for it.
class DevGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function OnDevGeneratorCreate(entity)
{
    local logic = DevGeneratorLogic()
    logic.Team = 1
    entity.Logic = logic
    logic.SetupByTable()
}

// The goal box the players defend (team 0). Its share of health left is the level's completion
// (the second level goal's progress, which the score's defence category reads): it reports its
// hit points out of their most whenever they change, from its first tick on. A box that fell
// takes no more damage and keeps its last hit points until the end-game takes them: it has
// nothing left.
class DevGoalBoxLogic extends GoalBoxLogic
{
    mReported = -1.0
    function OnTick(dt)
    {
        local health = TakesDamage ? HitPoints : 0.0
        if (health == mReported || ::gLevel == null || MaxHitPoints <= 0)
            return
        mReported = health
        ::gLevel.RationTicketProgress(1, health, MaxHitPoints)
    }
}

function OnDevGoalBoxCreate(entity)
{
    local logic = DevGoalBoxLogic()
    logic.SetUnitID("DEV_GOALBOX")
    logic.SetCountry("vardia")
    logic.Team = 0
    entity.Logic = logic
}

// The build sites: small sites of the players' team (the level file says so), for the hero's
// loadout turrets.
function OnDevBuildSiteCreate(entity)
{
    entity.Logic = BuildSiteLogic()
}

// The bridge is a breakable unit: its damage states close the waypoints of its name.
// The south site's turret nest: an audio zone whose hum plays while a player's ear is inside.
function OnDevNestZoneCreate(entity)
{
    local logic = AudioLogic()
    logic.OnVolumeEnteredEvent.Event = "Play_Dev_Nest_Hum"
    logic.OnVolumeExitedEvent.Event = "Stop_Dev_Nest_Hum"
    entity.Logic = logic
}

function OnDevBridgeCreate(entity)
{
    entity.Logic = BreakableLogic()
}

function OnDevLevelCreate(entity)
{
    entity.Logic = DevLevelLogic()
    GameApp.AddTimedCallback(0.0, FlyTheFlyOver)
    GameApp.AddTimedCallback(1.0, function() { ShowTheHuds(); SpawnTheSeatHeroes() })
}

// The fly-overs under way for this machine's people.
gFlyOvers <- 0
// The level's logic, once it has spawned.
gLevel <- null
// The level's wave list; in a co-op game over the network it is held until the fly-overs end.
gWaves <- null

// The waves begin: the first readies for its time, which the HUD counts down.
function StartTheWaves()
{
    if (::gWaves != null && !::gWaves.IsActive())
        ::gWaves.Activate()
}

// In a co-op game over the network the level opens with its fly-over for each person playing on
// this machine (a skippable flight): its end is what lets the players of the match hear each
// other. (Started once the level has spawned: a flight begun in its spawn would be over at once.)
function FlyTheFlyOver()
{
    ::gFlyOvers = 0
    local mode = ::GameApp.GameMode()
    if (!mode.IsNet() || !mode.IsCoOp())
        return
    for (local i = 0; i < ::GameApp.LocalUserCount(); ++i)
    {
        local player = ::GameApp.GetPlayerByUser(::GameApp.GetLocalUser(i))
        if (player != null)
        {
            ++::gFlyOvers
            player.BeginCameraPath("dev_intro_0", true)
        }
    }
    if (::gFlyOvers == 0)
        StartTheWaves()
}

// In a co-op game over the network each seat's player has its hero: from a second into the level
// this machine spawns the heroes of the seats it plays, each at its seat's spawn point, and the
// other machine puts up its copies at its own. It looks again every second while the game lasts:
// a seat's player takes its seat only once both machines' levels are ready, which a slow machine
// may make later than the first look.
function SpawnTheSeatHeroes()
{
    local mode = ::GameApp.GameMode()
    if (!mode.IsNet() || !mode.IsCoOp())
        return
    for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        ::GameApp.GetPlayer(i).SpawnSeatHero()
    ::GameApp.AddTimedCallback(1.0, SpawnTheSeatHeroes)
}

// A second into the level the HUD of each local user's player shows (while the fly-over flies,
// its end shows it). When no local user plays, the HUD of each player shown in a viewport here
// does (the seat its bot plays in a run nobody plays); a player without one (a remote peer's)
// has an empty viewport rectangle.
function ShowTheHuds()
{
    local playing = 0
    for (local i = 0; i < ::GameApp.LocalUserCount(); ++i)
    {
        local player = ::GameApp.GetPlayerByUser(::GameApp.GetLocalUser(i))
        if (player != null)
        {
            if (::gFlyOvers == 0)
                player.InGameMenu.ShowHUD()
            ++playing
        }
    }
    for (local i = 0; playing == 0 && i < ::GameApp.PlayerCount(); ++i)
    {
        local player = ::GameApp.GetPlayer(i)
        local view = player.ComputeViewportRect()
        if (view.Right > view.Left && view.Bottom > view.Top)
            player.InGameMenu.ShowHUD()
    }
}

// The fly-over's first point: the way-point camera's control records, one per point. It looks at
// the tower, and at its end at the build site before the crate.
function OnDevIntroPathCreate(entity)
{
    local logic = FollowPathCameraPointLogic()
    foreach (i, name in ["dev_intro_0", "dev_intro_1", "dev_intro_2"])
    {
        local params = FollowPathCameraControlParams()
        params.WayPointName = name
        params.Speed = 8.0
        params.LookAtTarget = name == "dev_intro_2" ? "dev_site" : "dev_tower"
        logic.AddControlParams(params)
    }
    entity.Logic = logic
}
