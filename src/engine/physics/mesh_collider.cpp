/*
 * Turns mesh data into a shape Bullet can collide with, either a convex hull or a triangle tree,
 * and answers ray, closest point, sphere and bounds queries against it. `SyncAssetMesh` keeps
 * `mesh_` in step with the asset, and `BuildShape` copies `mesh_` into a `ColliderShape` that the
 * queries read together with the transform. A change leads either to `ShapeChanged`, for a
 * rebuild, or to `RefitTo`, which overwrites the vertices of a built tree. Hull vertices already
 * contain the scale and tree vertices do not, so the two kinds need different transforms.
 */
#include "engine/physics/mesh_collider.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Starting from an inverted infinite box lets the first vertex set both ends. An empty list leaves
// the box inverted, so callers pass at least one vertex.
void LocalBounds(const std::vector<Vector3>& vertices, Vector3& min, Vector3& max) {
  min = Vector3(kInf);
  max = Vector3(-kInf);
  for (const Vector3& v : vertices) {
    min = glm::min(min, v);
    max = glm::max(max, v);
  }
}

Vector3 WorldPoint(const Matrix4x4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }

// Bounds of a box given in some space, carried into the world by m.
Bounds TransformedBox(const Matrix4x4& m, const Vector3& min, const Vector3& max) {
  Vector3 lo(kInf), hi(-kInf);
  // The three bits of i choose min or max per axis: i = 5 gives max.x, min.y, max.z. All eight
  // corners are needed because a rotation can make any of them the outermost.
  for (int i = 0; i < 8; ++i) {
    Vector3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    Vector3 w = WorldPoint(m, corner);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  return b;
}

// Walks the triangles a ray segment may cross and keeps the nearest hit.
struct NearestTriangle : btTriangleCallback {
  const ColliderShape* shape = nullptr;
  Vector3 origin{0.0f}, dir{0.0f};
  // Starts as the query's limit and shrinks to each accepted hit, so a later triangle has to be
  // nearer to replace it.
  float tMax = 0.0f;
  bool cullBack = true;
  // Becomes -1 under a mirroring transform, which reverses the winding and would otherwise swap
  // front and back.
  float frontSign = 1.0f;
  int triangle = -1;
  float u = 0.0f, v = 0.0f;

  // The tree visits triangles in no useful order, so the nearest is found by lowering `tMax`. The
  // corners are read from the shape through the index, where triangle 4 starts at entry 12; the
  // ones Bullet passes are ignored.
  void processTriangle(btVector3*, int, int index) override {
    const int* tri = &shape->indices[static_cast<std::size_t>(index) * 3];
    float t, tu, tv;
    if (shape_math::RayTriangle(origin, dir, shape->vertices[tri[0]], shape->vertices[tri[1]],
                                shape->vertices[tri[2]], tMax, cullBack, frontSign, t, tu, tv)) {
      tMax = t;
      triangle = index;
      u = tu;
      v = tv;
    }
  }
};

// Whether any triangle in a box comes within a world-space sphere.
struct SphereTouch : btTriangleCallback {
  const ColliderShape* shape = nullptr;
  Matrix4x4 toWorld{1.0f};
  Vector3 center{0.0f};
  float radius = 0.0f;
  bool touching = false;

  void processTriangle(btVector3*, int, int index) override {
    if (touching) return;
    const int* tri = &shape->indices[static_cast<std::size_t>(index) * 3];
    // The corners are carried into the world rather than the sphere into the mesh's space, where
    // an uneven scale would make it an ellipsoid.
    Vector3 p = shape_math::ClosestPointOnTriangle(center, WorldPoint(toWorld, shape->vertices[tri[0]]),
                                                   WorldPoint(toWorld, shape->vertices[tri[1]]),
                                                   WorldPoint(toWorld, shape->vertices[tri[2]]));
    Vector3 d = p - center;
    if (glm::dot(d, d) <= radius * radius) touching = true;
  }
};

// Computes the hull of the points and stores it twice: as planes and triangles for the queries
// here, and as a Bullet shape for the simulation. `points` must not be empty, which `BuildShape`
// ensures by validating the mesh first.
bool BuildHull(const std::vector<Vector3>& points, ColliderShape& shape) {
  btConvexHullComputer hull;
  if (hull.compute(&points[0].x, static_cast<int>(sizeof(Vector3)), static_cast<int>(points.size()), 0.0f, 0.0f) <
          0.0f ||
      hull.vertices.size() < 3 || hull.faces.size() < 2)
    return false;
  // The average of the hull's vertices lies within the hull, which makes it a reference for
  // telling the outer side of each face.
  Vector3 centroid(0.0f);
  for (int i = 0; i < hull.vertices.size(); ++i) centroid += FromBt(hull.vertices[i]);
  centroid /= static_cast<float>(hull.vertices.size());
  shape.vertices.clear();
  shape.indices.clear();
  shape.planes.clear();
  // Bullet's vertex order is kept because the edges walked below refer to vertices by their
  // position in this list.
  for (int i = 0; i < hull.vertices.size(); ++i) shape.vertices.push_back(FromBt(hull.vertices[i]));
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    std::vector<int> loop;
    const btConvexHullComputer::Edge* e = first;
    // Follows the edges round one face. The size limit ends the walk if the edges never lead back
    // to the first one.
    do {
      loop.push_back(e->getSourceVertex());
      e = e->getNextEdgeOfFace();
    } while (e != first && loop.size() <= static_cast<std::size_t>(hull.vertices.size()));
    if (loop.size() < 3) continue;
    // Newell's normal is robust for any planar polygon.
    Vector3 n(0.0f);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const Vector3& a = shape.vertices[loop[i]];
      const Vector3& b = shape.vertices[loop[(i + 1) % loop.size()]];
      n += Vector3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    float len = glm::length(n);
    if (len <= 0.0f) continue;
    n /= len;
    float d = glm::dot(n, shape.vertices[loop[0]]);
    // A plane holds the points with dot(n, x) = d, and its normal must point outward. For a top
    // face at y = 2 with n = (0, -1, 0), d is -2; a centroid at y = 1 gives -1 + 2 = 1, so the
    // plane turns into (0, 1, 0) with d = 2.
    if (glm::dot(n, centroid) - d > 0.0f) {
      n = -n;
      d = -d;
    }
    shape.planes.emplace_back(n, d);
    // Splits the polygon into a fan round its first corner: a loop of 0, 1, 2, 3 becomes (0, 1, 2)
    // and (0, 2, 3). The closest point query walks these triangles.
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
      shape.indices.push_back(loop[0]);
      shape.indices.push_back(loop[i]);
      shape.indices.push_back(loop[i + 1]);
    }
  }
  if (shape.planes.size() < 2) return false;
  // The stride is that of `btVector3`, which has four floats, not three. The hull shape copies the
  // points, so the local `hull` may go away afterwards.
  auto bulletHull = std::make_unique<btConvexHullShape>(&hull.vertices[0].x(), hull.vertices.size(),
                                                        static_cast<int>(sizeof(btVector3)));
  bulletHull->setMargin(0.01f);
  shape.shape = std::move(bulletHull);
  return true;
}

// The collision data of a mesh asset: positions, every sub-mesh's triangles
// in order, and uv when there is one per vertex.
std::shared_ptr<CollisionMesh> CollisionMeshOf(const MeshData& data) {
  auto mesh = std::make_shared<CollisionMesh>();
  mesh->vertices.assign(data.positions.begin(), data.positions.end());
  // Indices are appended without an offset, so each sub-mesh must number its vertices in the
  // shared position list. Triangle numbers run on across sub-meshes: after one with 2 triangles,
  // the next begins at triangle 2.
  for (const std::vector<uint32_t>& sub : data.subMeshes)
    mesh->triangles.insert(mesh->triangles.end(), sub.begin(), sub.end());
  if (data.uv0.size() == data.positions.size()) mesh->uv.assign(data.uv0.begin(), data.uv0.end());
  return mesh;
}

}  // namespace

bool MeshCollider::FitsBuiltShape(const CollisionMesh& mesh) const {
  ColliderState* state = physicsState();
  // The comparison is with the shape's own copy of the indices, so triangles edited in place in
  // the shared mesh are noticed. Positions are not compared, only their count.
  return state && state->hasShape && !state->shapeDirty && state->shape.concave &&
         state->shape.vertices.size() == mesh.vertices.size() &&
         std::equal(state->shape.indices.begin(), state->shape.indices.end(), mesh.triangles.begin(),
                    mesh.triangles.end(), [](int a, uint32_t b) { return static_cast<uint32_t>(a) == b; });
}

void MeshCollider::SyncAssetMesh() const {
  const Mesh* asset = meshAsset_.get();
  if (!asset) {
    // An ID of 0 means `mesh_` was handed in directly, and then it is kept although there is no
    // asset.
    if (madeFromId_ != 0) {  // made from an asset that has since been destroyed
      mesh_.reset();
      madeFromId_ = 0;
    }
    return;
  }
  // Both the ID and the version must match. Positions written by `UpdateVertices` therefore last
  // until the asset's version moves on, when a fresh copy replaces them.
  if (mesh_ && madeFromId_ == asset->GetInstanceID() && madeFromVersion_ == asset->version()) return;
  mesh_ = CollisionMeshOf(asset->data());
  madeFromId_ = asset->GetInstanceID();
  madeFromVersion_ = asset->version();
}

const std::shared_ptr<CollisionMesh>& MeshCollider::sharedMesh() const {
  SyncAssetMesh();
  return mesh_;
}

void MeshCollider::set_sharedMesh(std::shared_ptr<CollisionMesh> mesh) {
  // The asset is dropped first; otherwise the next `SyncAssetMesh` would replace the given mesh
  // with the asset's.
  meshAsset_ = nullptr;
  madeFromId_ = 0;
  // Given the same mesh again after its positions moved (the triangles
  // unchanged): a refit does instead of a rebuild.
  if (mesh && mesh == mesh_ && FitsBuiltShape(*mesh)) {
    // `RefitTo` writes positions only, so texture coordinates are copied here. A list of the wrong
    // length becomes empty, which `RayTest` takes as having none.
    physicsState()->shape.uv = mesh->uv.size() == mesh->vertices.size() ? mesh->uv : std::vector<Vector2>{};
    RefitTo(mesh->vertices);
    return;
  }
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::set_sharedMesh(Mesh* mesh) {
  meshAsset_ = mesh;
  // Forgetting the copy makes the next sync read the asset afresh, even if it is the same asset at
  // the same version.
  mesh_.reset();
  madeFromId_ = 0;
  ShapeChanged();
}

void MeshCollider::set_convex(bool convex) {
  if (convex_ == convex) return;
  convex_ = convex;
  ShapeChanged();
}

void MeshCollider::Refit() {
  // Kept to tell whether the sync made a new copy, since only then can the triangles or texture
  // coordinates differ from the built shape.
  const CollisionMesh* before = mesh_.get();
  SyncAssetMesh();
  if (!mesh_) return;
  if (mesh_.get() != before && before) {  // remade from the changed asset
    if (!FitsBuiltShape(*mesh_)) {
      ShapeChanged();
      return;
    }
    physicsState()->shape.uv = mesh_->uv.size() == mesh_->vertices.size() ? mesh_->uv : std::vector<Vector2>{};
  }
  RefitTo(mesh_->vertices);
}

void MeshCollider::UpdateVertices(const std::vector<Vector3>& positions) {
  SyncAssetMesh();
  if (!mesh_) {
    Debug::LogError("MeshCollider on '" + ObjectName() + "': UpdateVertices without a mesh");
    return;
  }
  if (positions.size() != mesh_->vertices.size()) {
    Debug::LogError("MeshCollider on '" + ObjectName() + "': UpdateVertices got " +
                    std::to_string(positions.size()) + " positions for a mesh of " +
                    std::to_string(mesh_->vertices.size()) + " vertices");
    return;
  }
  // Skips the copy when the caller passes the mesh's own vertex list.
  if (&positions != &mesh_->vertices) mesh_->vertices = positions;
  RefitTo(mesh_->vertices);
}

void MeshCollider::RefitTo(const std::vector<Vector3>& positions) {
  ColliderState* state = physicsState();
  bool finite = std::all_of(positions.begin(), positions.end(), [](const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  });
  // A refit needs a built, up-to-date triangle tree and the same number of finite positions.
  if (!state || !state->hasShape || state->shapeDirty || !state->shape.concave || !state->shape.bvh ||
      positions.size() != state->shape.vertices.size() || !finite) {
    // A hull is rebuilt; so is anything the rebuild must check (and report) again.
    ShapeChanged();
    return;
  }
  ColliderShape& shape = state->shape;
  // The tree's mesh interface points straight into this vector's storage, so the values are
  // overwritten in place. Assigning a new vector could move the storage and leave Bullet with a
  // dangling pointer.
  std::copy(positions.begin(), positions.end(), shape.vertices.begin());
  LocalBounds(shape.vertices, shape.localMin, shape.localMax);
  // Updates the boxes of the existing tree without sorting the triangles again, which is why it
  // costs less than a rebuild. The new bounds must be computed first because they are passed in.
  shape.bvh->refitTree(ToBt(shape.localMin), ToBt(shape.localMax));
  // The world is told last, when vertices, bounds and tree agree again.
  state->world->ShapeRefitted(this);
}

bool MeshCollider::BuildShape(ColliderShape& shape, const Vector3& scale) const {
  SyncAssetMesh();
  if (!mesh_) return false;  // no mesh yet: no shape, nothing to report
  std::string problem;
  if (!ValidateCollisionMesh(*mesh_, problem)) {
    Debug::LogError("MeshCollider on '" + ObjectName() + "': " + problem);
    return false;
  }
  if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z)) {
    Debug::LogError("MeshCollider on '" + ObjectName() + "': the scale is not a finite number");
    return false;
  }
  // Scaled flat to nothing (a pop-in animation from zero): no shape for now.
  if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f || std::abs(scale.z) < 1e-6f) return false;
  if (convex_) {
    std::vector<Vector3> points(mesh_->vertices.size());
    // A hull has the scale built into its points, so its queries apply only rotation and position,
    // and a new scale needs a new hull.
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = mesh_->vertices[i] * scale;
    if (!BuildHull(points, shape)) {
      Debug::LogError("MeshCollider on '" + ObjectName() + "': the mesh has no convex hull (its " +
                      std::to_string(points.size()) + " vertices lie on one line or point)");
      return false;
    }
    LocalBounds(shape.vertices, shape.localMin, shape.localMax);
    Vector3 size = shape.localMax - shape.localMin;
    // This is the volume of the bounding box, not of the hull: a hull spanning 2 by 1 by 3 gets 6
    // whatever its form. The mass centre is likewise the middle of the box.
    shape.volume = size.x * size.y * size.z;
    shape.massCenter = 0.5f * (shape.localMin + shape.localMax);
    shape.concave = false;
    return true;
  }
  // The shape keeps its own copy because Bullet reads these arrays through the raw pointers set
  // below. They must live as long as the tree and must not be resized.
  shape.vertices = mesh_->vertices;
  shape.indices.assign(mesh_->triangles.begin(), mesh_->triangles.end());
  shape.uv = mesh_->uv.size() == mesh_->vertices.size() ? mesh_->uv : std::vector<Vector2>{};
  LocalBounds(shape.vertices, shape.localMin, shape.localMax);
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(shape.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(shape.indices.data());
  part.m_triangleIndexStride = static_cast<int>(3 * sizeof(int));
  part.m_numVertices = static_cast<int>(shape.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(shape.vertices.data());
  part.m_vertexStride = static_cast<int>(sizeof(Vector3));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  shape.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
  shape.meshInterface->addIndexedMesh(part, PHY_INTEGER);
  // The first flag asks for the compressed tree, the second for building it at once.
  shape.bvh = std::make_unique<btBvhTriangleMeshShape>(shape.meshInterface.get(), true, true);
  // The tree stays unscaled and a wrapper adds the scale, so `RefitTo` can work on plain mesh
  // positions.
  if (scale != Vector3(1.0f)) shape.shape = std::make_unique<btScaledBvhTriangleMeshShape>(shape.bvh.get(), ToBt(scale));
  // The absolute scale keeps the volume positive for a mirrored mesh: a size of (2, 1, 3) scaled
  // by (-2, 1, 1) gives 12. The mass centre below uses the signed scale, since it must move to the
  // mirrored side.
  Vector3 size = (shape.localMax - shape.localMin) * glm::abs(scale);
  shape.volume = size.x * size.y * size.z;
  shape.massCenter = 0.5f * (shape.localMin + shape.localMax) * scale;
  shape.concave = true;
  return true;
}

bool MeshCollider::RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction,
                           float maxDistance, RaycastHit& hit) const {
  if (!shape.concave) {
    Quaternion rot = transform()->rotation();
    Vector3 pos = transform()->position();
    Quaternion inv = glm::inverse(rot);
    shape_math::LocalHit local;
    // Only rotation and position are undone, and neither changes lengths, so the local distance
    // also holds in the world.
    if (!shape_math::RayConvex(inv * (origin - pos), inv * direction, shape.planes, maxDistance, local))
      return false;
    hit.distance = local.t;
    hit.point = origin + direction * local.t;
    hit.normal = rot * local.normal;
    return true;
  }
  Matrix4x4 toWorld = transform()->localToWorldMatrix();
  Matrix4x4 toLocal = glm::inverse(toWorld);
  Vector3 o(toLocal * Vector4(origin, 1.0f));
  // The zero drops the translation. The direction is not normalized again, so t means the same in
  // both spaces: at scale 2 a unit direction becomes 0.5 long, and t = 4 covers 2 local units,
  // which are 4 in the world.
  Vector3 d(toLocal * Vector4(direction, 0.0f));
  // Keep the segment handed to the tree within the mesh's box.
  Vector3 pad = (shape.localMax - shape.localMin) * 1e-4f + Vector3(1e-5f);
  float t0, t1;
  if (!shape_math::RayAabb(o, d, shape.localMin - pad, shape.localMax + pad, t0, t1)) return false;
  // An origin inside the box gives a negative entry, which is raised to zero so that nothing
  // behind the ray is searched.
  t0 = std::max(t0, 0.0f);
  t1 = std::min(t1, maxDistance);
  if (t0 > t1) return false;
  float det = glm::determinant(glm::mat3(toWorld));
  NearestTriangle search;
  search.shape = &shape;
  search.origin = o;
  search.dir = d;
  search.tMax = maxDistance;
  // Back faces are skipped unless the world's flag asks for them; a collider without physics state
  // skips them too.
  search.cullBack = !(physicsState() && physicsState()->world->queriesHitBackfaces);
  search.frontSign = det < 0.0f ? -1.0f : 1.0f;
  // Only the tree gets the shortened segment. The triangle tests still use the full ray, so `tMax`
  // counts from the real origin.
  shape.bvh->performRaycast(&search, ToBt(o + d * t0), ToBt(o + d * t1));
  if (search.triangle < 0) return false;
  const int* tri = &shape.indices[static_cast<std::size_t>(search.triangle) * 3];
  Vector3 w0 = WorldPoint(toWorld, shape.vertices[tri[0]]);
  Vector3 w1 = WorldPoint(toWorld, shape.vertices[tri[1]]);
  Vector3 w2 = WorldPoint(toWorld, shape.vertices[tri[2]]);
  // Taking the cross product of world corners gives a correct normal under uneven scale, and the
  // sign undoes the reversal by a mirroring one.
  Vector3 n = glm::cross(w1 - w0, w2 - w0) * search.frontSign;
  hit.distance = search.tMax;
  hit.point = origin + direction * search.tMax;
  hit.normal = Vec3::Normalized(n);
  hit.triangleIndex = search.triangle;
  // The weights belong to the triangle's corners in order and sum to 1: u = 0.25 and v = 0.5 give
  // (0.25, 0.25, 0.5).
  hit.barycentricCoordinate = Vector3(1.0f - search.u - search.v, search.u, search.v);
  if (!shape.uv.empty()) {
    const Vector3& b = hit.barycentricCoordinate;
    hit.textureCoord = shape.uv[tri[0]] * b.x + shape.uv[tri[1]] * b.y + shape.uv[tri[2]] * b.z;
  }
  return true;
}

Vector3 MeshCollider::ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const {
  if (!shape.concave) {
    Quaternion rot = transform()->rotation();
    Vector3 pos = transform()->position();
    Vector3 local = glm::inverse(rot) * (position - pos);
    // A point inside the hull is its own closest point; the surface is searched only from outside.
    if (shape_math::InsideConvex(local, shape.planes)) return position;
    Vector3 best = local;
    float bestD = kInf;
    for (std::size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
      Vector3 p = shape_math::ClosestPointOnTriangle(local, shape.vertices[shape.indices[i]],
                                                     shape.vertices[shape.indices[i + 1]],
                                                     shape.vertices[shape.indices[i + 2]]);
      float d = glm::dot(p - local, p - local);
      if (d < bestD) {
        bestD = d;
        best = p;
      }
    }
    return pos + rot * best;
  }
  // The nearest point of the surface (a triangle mesh has no inside).
  Matrix4x4 toWorld = transform()->localToWorldMatrix();
  Vector3 best = position;
  float bestD = kInf;
  for (std::size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
    // Distances are compared in the world because an uneven scale would change which triangle is
    // nearest. The tree is not used, so the cost grows with the triangle count.
    Vector3 p = shape_math::ClosestPointOnTriangle(position, WorldPoint(toWorld, shape.vertices[shape.indices[i]]),
                                                   WorldPoint(toWorld, shape.vertices[shape.indices[i + 1]]),
                                                   WorldPoint(toWorld, shape.vertices[shape.indices[i + 2]]));
    float d = glm::dot(p - position, p - position);
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  return best;
}

bool MeshCollider::OverlapsSphere(const ColliderShape& shape, const Vector3& center, float radius) const {
  if (!shape.concave) return Collider::OverlapsSphere(shape, center, radius);
  Matrix4x4 toWorld = transform()->localToWorldMatrix();
  // The sphere's world box is carried into the mesh's space and boxed again, so it still encloses
  // the sphere after a rotation. It may take in extra triangles; `SphereTouch` makes the exact
  // test.
  Bounds local = TransformedBox(glm::inverse(toWorld), center - Vector3(radius), center + Vector3(radius));
  SphereTouch touch;
  touch.shape = &shape;
  touch.toWorld = toWorld;
  touch.center = center;
  touch.radius = radius;
  shape.bvh->processAllTriangles(&touch, ToBt(local.min()), ToBt(local.max()));
  return touch.touching;
}

Bounds MeshCollider::ShapeBounds(const ColliderShape& shape) const {
  if (!shape.concave) {
    // The scale is 1 here because the hull's bounds already include it; using the full matrix
    // would apply it twice.
    Matrix4x4 frame = Mat4::TRS(transform()->position(), transform()->rotation(), Vector3(1.0f));
    return TransformedBox(frame, shape.localMin, shape.localMax);
  }
  return TransformedBox(transform()->localToWorldMatrix(), shape.localMin, shape.localMax);
}

}  // namespace engine
