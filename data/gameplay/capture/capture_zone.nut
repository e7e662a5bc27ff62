// The sample capture zone and its flags: a capture zone logic on the platform, an animated flag
// logic on each flag.
//@standard 0 OnCaptureZoneCreate

function OnCaptureZoneCreate(entity)
{
    entity.Logic = CaptureZoneLogic()
}

function OnCaptureFlagCreate(entity)
{
    entity.Logic = AnimFlagLogic()
}
