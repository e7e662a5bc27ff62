// The sample jeep's script: a wheeled vehicle of the unit "PROVING_JEEP" of the country
// "vardia", whose rows (its scene, type, hit points and battery; its body in "VEHICLE") are in
// the units table. A player who asks for a seat gets one while it lives.
//@standard 0 OnJeepCreate

function OnJeepCreate(entity)
{
    local logic = WheeledVehicleLogic()
    logic.SetUnitID("PROVING_JEEP")
    logic.SetCountry("vardia")
    entity.Logic = logic
}

// The jeep with riders: of the players' team, and counted as a generated unit, so that the
// enemy's weapons take it for a target while nobody drives it (CREATIONTYPE_FROMGENERATOR).
function OnRiderJeepCreate(entity)
{
    local logic = WheeledVehicleLogic()
    logic.SetUnitID("PROVING_JEEP")
    logic.SetCountry("vardia")
    logic.Team = 0
    logic.CreationType = 3
    entity.Logic = logic
}

// A rider: a soldier with a passenger logic.
function OnJeepRiderCreate(entity)
{
    entity.Logic = VehiclePassengerLogic()
}
