#include "game/rewarder.h"
