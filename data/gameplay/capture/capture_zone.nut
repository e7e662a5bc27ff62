// The sample capture zone and its flags: a capture zone logic on the platform, an animated flag
// logic on each flag; and the build site that spawns the zone: a neutral site (TEAM_NONE).
//@standard 0 OnCaptureZoneCreate

function OnCaptureZoneCreate(entity)
{
    entity.Logic = CaptureZoneLogic()
}

function OnCaptureFlagCreate(entity)
{
    entity.Logic = AnimFlagLogic()
}

function OnCaptureSiteCreate(entity)
{
    local logic = BuildSiteLogic()
    logic.Team = 2
    logic.CaptureZonePath = "gameplay/capture/capture_zone.ekrml"
    entity.Logic = logic
}
