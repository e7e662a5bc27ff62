// The sample truck's script: a wheeled vehicle of the unit "DEV_TRUCK" of the country "vardia",
// whose rows (its scene, type and hit points; its body in "VEHICLE") are in the units table.
// Without a control goal it drives its unit path, or the seated player's pad.
//@standard 0 OnDevTruckCreate

function OnDevTruckCreate(entity)
{
    local logic = WheeledVehicleLogic()
    logic.SetUnitID("DEV_TRUCK")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
