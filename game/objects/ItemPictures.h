#pragma once
// The shop and selection pictures of the vehicles and kits ("vehicle3", "kit1"), drawn
// from their own templates once per run.
namespace td {

// Registers every vehicle and kit picture not registered yet; returns how many it drew.
int registerVehicleAndKitPictures();

}  // namespace td
