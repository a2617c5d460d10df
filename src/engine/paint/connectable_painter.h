// ConnectablePainter: the base of painters that join successive hits of one
// finger (or any stroke id) into a connected stroke. Between two hits of a
// stroke it stamps the painter object's sphere painters along the segment
// at a spacing of at most half their radius, so quick strokes leave no gaps.
// A broken stroke (a miss, a lifted finger, ResetConnections) starts afresh.
#pragma once

#include <map>

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {

class PaintTarget;
class SpherePainter;

// Connected spheres at world points, discs at texture coordinates, or
// unconnected spheres.
enum class PaintDrawMode { ConnectedPoints = 0, TextureCoordinates = 1, Points = 2 };
ENGINE_ENUM(PaintDrawMode, ConnectedPoints, TextureCoordinates, Points)

struct PaintHit {
  Vector3 point{0.0f};   // world, already moved off the surface by the offset
  Vector3 normal{0.0f};
  Vector2 textureCoord{0.0f};
  PaintTarget* target = nullptr;  // the target on the hit object
  float pressure = 1.0f;
};

class ConnectablePainter : public Behaviour {
  ENGINE_FIELDS(ConnectablePainter, FIELD(drawMode))

 public:
  const char* TypeName() const override { return "ConnectablePainter"; }

  PaintDrawMode drawMode = PaintDrawMode::ConnectedPoints;

  // Paints a hit of `stroke`, joined to the stroke's last hit.
  void SubmitHit(int stroke, const PaintHit& hit);
  // The next hit of `stroke` starts a new stroke.
  void BreakStroke(int stroke);
  // Closes every open stroke.
  void ResetConnections();
  bool HasOpenStroke(int stroke) const { return last_.count(stroke) != 0; }

 protected:
  ConnectablePainter() = default;
  ConnectablePainter(const ConnectablePainter& other) : Behaviour(other), drawMode(other.drawMode) {}

 private:
  struct Last {
    PaintHit hit;
  };
  void Stamp(const PaintHit& hit) const;

  std::map<int, Last> last_;
};

}  // namespace engine
