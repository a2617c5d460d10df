// Ribbons: a strip along a polyline that turns its face to the camera, with a
// width and colour along its length; trails, lines and particle trails are
// drawn as ribbons.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/mesh_data.h"

namespace engine {

class Bounds;
class Camera;
struct RenderGeometry;

// The camera that ribbons and billboards turn to: the main camera, else the
// first one drawn; null when there is none.
Camera* FacingCamera();

struct RibbonStyle {
  // Width and colour at t (0 at the first point, 1 at the last).
  std::function<float(float)> width;
  std::function<Color(float)> color;
  Vector3 viewer{0.0f, 0.0f, -10.0f};  // the camera's position
  bool loop = false;                   // joins the last point back to the first
};

// Appends the ribbon over `points` (world space) to `mesh`: two vertices per
// point, the triangles into sub-mesh `subMesh` (made when missing). Fewer
// than two points add nothing. Grows `lo`/`hi` around what it adds.
void AppendRibbon(const std::vector<Vector3>& points, const RibbonStyle& style, MeshData& mesh, std::size_t subMesh,
                  Vector3& lo, Vector3& hi);

// A renderer's whole geometry as the one ribbon over `points`: `mesh` and
// `bounds` (the renderer's own, which `out` points at) are rebuilt, and `out`
// gets them in world space. False when there is nothing to draw.
bool RibbonGeometry(const std::vector<Vector3>& points, const RibbonStyle& style, MeshData& mesh, Bounds& bounds,
                    RenderGeometry& out);

}  // namespace engine
