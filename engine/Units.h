#pragma once
// Unit initialisation: fills the class registries of imaging and the engine (raster formats, shapes, effects,
// masks, resources) in their fixed order and starts the resource thread. Registries are filled by these
// explicit calls, never by static initialisers, so that the order is the same in every program and test.

// Runs once; later calls do nothing.
void InitializeUnits();
// Stops what InitializeUnits started (the resource thread); the registries stay filled.
void FinalizeUnits();
