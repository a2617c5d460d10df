// The paths behind punches and shakes: a list of offsets from the start value
// visited at even intervals, the last one zero so the value ends where it
// began. Sampling eases into and out of every waypoint, like a swing.
#pragma once

#include <vector>

#include "engine/core/math/vector.h"

namespace engine::detail {

// Waypoints of a punch: the kick, then swings of shrinking size alternating
// sides (the far side scaled by `elasticity`), then zero.
std::vector<Vector3> PunchWaypoints(const Vector3& punch, float duration, int vibrato, float elasticity);
// Waypoints of a shake, drawn from engine::Random.
std::vector<Vector3> ShakeWaypoints(const Vector3& strength, float duration, int vibrato, float randomness,
                                    bool fadeOut);
// The offset at fraction t (clamped to 0..1) of the path; zero at both ends.
Vector3 SampleWaypoints(const std::vector<Vector3>& waypoints, float t);

}  // namespace engine::detail
