// The sample truck's script: a wheeled vehicle of the unit "DEV_TRUCK" of the country "vardia",
// whose rows (its scene, type and hit points; its body in "VEHICLE") are in the units table.
// Without a control goal it drives its unit path, or the seated player's pad. Its exhaust is an
// audio logic whose source sounds with the truck's: what the truck plays, the exhaust plays too.
//@standard 0 OnDevTruckCreate

class DevTruckLogic extends WheeledVehicleLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        LinkChildAudioLogics(1, 0)
    }
}

function OnDevTruckCreate(entity)
{
    local logic = DevTruckLogic()
    logic.SetUnitID("DEV_TRUCK")
    logic.SetCountry("vardia")
    entity.Logic = logic
}

function OnDevTruckExhaustCreate(entity)
{
    entity.Logic = AudioLogic()
}
