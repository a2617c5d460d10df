// What the economy offers the screens' manager of the game library: the
// coins the player owns (for the shop's upgrade tag) and the replays asked
// for from the polaroid album.
#pragma once

// Sets the coin seam and forwards the album's replays; calling again is harmless.
void ConnectScreens();
