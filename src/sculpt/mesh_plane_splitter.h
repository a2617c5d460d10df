// MeshPlaneSplitter: cuts mesh data by a plane into the part on the side the
// plane's normal points to (upper) and the rest (lower), keeping the
// sub-meshes and adding no faces to close the cut.
//
// A triangle wholly on one side goes to that side unchanged. A triangle the
// plane crosses is cut into pieces on each side; the new vertices lie on the
// plane, their positions, normals, tangents, colours, both uv sets and
// blend-shape deltas are interpolated along the cut edge, and their bone
// weights (and the tangent's sign) are those of the nearer end. A cut vertex
// is shared by the triangles of one side that meet at its edge.
//
// Vertices on the plane: a vertex whose distance to the plane is within a
// millionth of the mesh's coordinate scale lies on the plane. Such a vertex
// belongs to neither side by itself and no edge is cut at it (a crossing
// counts only strictly inside an edge): a triangle goes wholly to the side on
// which its other vertices lie, a triangle with one vertex on the plane and
// the other two on opposite sides is cut once, through that vertex, and a
// triangle lying in the plane goes to the side its front face looks toward
// (the lower side when it looks away or has no area).
//
// Each part holds only the vertices its triangles use; an empty side is an
// empty mesh with the same number of (empty) sub-meshes. Triangles naming a
// vertex that does not exist, or with a corner that is not a finite
// position, are left out of both parts and counted.
#pragma once

#include <string>

#include "engine/core/math/vector.h"
#include "engine/data/mesh_data.h"

class MeshPlaneSplitter {
 public:
  struct Result {
    engine::MeshData upper;  // the side the normal points to
    engine::MeshData lower;
    int badIndexTriangles = 0;
    int nonFiniteTriangles = 0;
  };

  // The plane is given in the mesh's own space; the normal need not be of
  // unit length. False, with `problem` set, when the plane is unusable (a
  // zero or non-finite normal, a non-finite point).
  static bool Split(const engine::MeshData& mesh, const engine::Vector3& planeNormal,
                    const engine::Vector3& planePoint, Result& out, std::string& problem);
};
