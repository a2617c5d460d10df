// Registers the crafting-step components that scene files name.
#pragma once

void RegisterStepsTypes();
