#include "engine/anim/tween_vibration.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/mathf.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/random.h"

namespace engine::detail {

namespace {

// How many waypoints a vibration of this length gets: one per swing, at
// least two (out and back), at most a few thousand whatever the input.
int WaypointCount(float duration, int vibrato) {
  double n = std::floor(static_cast<double>(std::max(vibrato, 0)) * std::max(duration, 0.0f));
  if (!(n >= 2.0)) n = 2.0;
  if (n > 4096.0) n = 4096.0;
  return static_cast<int>(n);
}

// Swing i of n keeps (n - i) / n of the first one's size.
float Decay(int i, int n) { return static_cast<float>(n - i) / static_cast<float>(n); }

}  // namespace

std::vector<Vector3> PunchWaypoints(const Vector3& punch, float duration, int vibrato, float elasticity) {
  const float e = Mathf::Clamp01(std::isfinite(elasticity) ? elasticity : 0.0f);
  const int n = WaypointCount(duration, vibrato);
  std::vector<Vector3> points(static_cast<std::size_t>(n), Vec3::zero);
  for (int i = 0; i + 1 < n; ++i) {
    const float size = Decay(i, n);
    points[static_cast<std::size_t>(i)] = (i % 2 == 0) ? punch * size : -punch * (size * e);
  }
  return points;
}

std::vector<Vector3> ShakeWaypoints(const Vector3& strength, float duration, int vibrato, float randomness,
                                    bool fadeOut) {
  const float spread = Mathf::Clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
  const int n = WaypointCount(duration, vibrato);
  std::vector<Vector3> points(static_cast<std::size_t>(n), Vec3::zero);
  Vector3 direction = Random::onUnitSphere();
  for (int i = 0; i + 1 < n; ++i) {
    if (i > 0) {
      // Roughly opposite the last jolt, turned off that line by up to `spread`.
      const Vector3 back = -direction;
      const Vector3 side = Quat::AngleAxis(Random::Range(0.0f, 360.0f), back) * Vec3::Orthogonal(back);
      direction = Vec3::Normalized(Quat::AngleAxis(Random::Range(-spread, spread), side) * back);
    }
    const float size = fadeOut ? Decay(i, n) : 1.0f;
    points[static_cast<std::size_t>(i)] = direction * strength * size;
  }
  return points;
}

Vector3 SampleWaypoints(const std::vector<Vector3>& waypoints, float t) {
  if (waypoints.empty() || !(t > 0.0f)) return Vec3::zero;
  if (t >= 1.0f) return waypoints.back();
  const float scaled = t * static_cast<float>(waypoints.size());
  const std::size_t i = std::min(static_cast<std::size_t>(scaled), waypoints.size() - 1);
  const float u = scaled - static_cast<float>(i);
  const Vector3 from = i == 0 ? Vec3::zero : waypoints[i - 1];
  const float s = 0.5f - 0.5f * std::cos(u * Mathf::PI);  // eased into and out of each waypoint
  return from + (waypoints[i] - from) * s;
}

}  // namespace engine::detail
