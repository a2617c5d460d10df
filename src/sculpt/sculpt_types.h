// Registers the sculpting and touch-controller components that scene files name.
#pragma once

void RegisterSculptTypes();
