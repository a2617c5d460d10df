// The floating text over a finished sculpt zone: the sculpt library tells
// the screens' manager where each zone ends.
#pragma once

// Subscribes once to the brushes' finished zones; calling again is harmless.
void ConnectSculptZoneText();
