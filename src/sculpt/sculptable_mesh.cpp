/*
 * Deforms a mesh between a start and an end shape with one weight per vertex, 0 at the start and 1
 * at the end. Prepare has to succeed first: it bakes both shapes from the skinned renderer, keeps
 * their per-vertex differences and swaps in a plain renderer showing a mesh of its own. After that
 * a change runs from the weights to the rebuilt arrays, then to the mesh and its vertex colours,
 * and last to the collider. Brush strokes enter through ModifyMesh, a timed fill through FinishUp,
 * and Init goes back to the weights Prepare stored.
 */
#include "sculpt/sculptable_mesh.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt/vp_space.h"

using engine::Vector3;
using engine::Vector4;

namespace {

// Blends x, y and z only. A tangent's w is the sign of the bitangent, so it is taken from the
// start as it is; blending -1 with 1 halfway would give 0.
Vector4 WithDirection(const Vector4& start, const Vector4& offset, float w) {
  return Vector4(start.x + w * offset.x, start.y + w * offset.y, start.z + w * offset.z, start.w);
}

}  // namespace

// The copy (Instantiate) starts unprepared: the baked state belongs to the original.
SculptableMesh::SculptableMesh(const SculptableMesh& other)
    : Behaviour(other),
      cam(other.cam),
      separationPlane(other.separationPlane),
      center(other.center),
      separationPlaneBlendFactor(other.separationPlaneBlendFactor),
      defaultWeight(other.defaultWeight),
      additional(other.additional),
      boundsSizeMultiplier(other.boundsSizeMultiplier),
      sculptDistSlowdown(other.sculptDistSlowdown),
      maxSculptDistSlowdown(other.maxSculptDistSlowdown),
      blendShapeIndex(other.blendShapeIndex),
      needToCalMesh(other.needToCalMesh),
      isExtend(other.isExtend) {}

// Keeps the assigned camera while it is active and enabled; otherwise the main camera replaces it
// for later calls too.
engine::Camera* SculptableMesh::RefreshCamera() {
  if (cam && cam->isActiveAndEnabled()) return cam.get();
  cam = engine::Camera::main();
  return cam.get();
}

// Writes the renderer's current pose into target, adds the blend shape's deltas on the CPU and
// returns one weight per vertex. Prepare calls it twice: with the separation plane for the start
// shape, and with weight 0 and no plane for the target, where the pose stays as baked.
std::vector<float> SculptableMesh::BakeMeshWithBlendShape(engine::SkinnedMeshRenderer* renderer,
                                                          engine::Mesh* target, int blendShape, float weight,
                                                          engine::Transform* plane, float separationBlendDist,
                                                          bool _needToCalMesh) {
  engine::Mesh* shared = renderer->sharedMesh();
  // Done before the bake, so that the baked mesh has tangents to read back.
  if (!shared->HasVertexAttribute(engine::VertexAttribute::Tangent)) shared->RecalculateTangents();
  // Baked in the renderer's own space, scale included, so that a mesh filter
  // on the same object shows it where the renderer drew it.
  renderer->BakeMesh(target, true);
  // Prepare hands over a single material, so all triangles go into one submesh. They are read
  // before the count drops to 1, which would discard the indices of the other submeshes.
  if (target->subMeshCount() >= 2) {
    const std::vector<int> all = target->triangles();
    target->set_subMeshCount(1);
    target->SetTriangles(all, 0, false);
  }

  std::vector<Vector3> positions = target->vertices();
  std::vector<Vector3> norms = target->normals();
  std::vector<Vector4> tans = target->tangents();
  const std::size_t n = positions.size();
  // Missing normals or tangents are padded to the vertex count, because the loop below indexes all
  // arrays with the same i.
  norms.resize(n, Vector3(0.0f));
  tans.resize(n, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
  std::vector<Vector3> dv(n, Vector3(0.0f)), dn(n, Vector3(0.0f)), dt(n, Vector3(0.0f));
  // Without needToCalMesh, or with an index outside the mesh's blend shapes, the deltas stay zero:
  // the pose is left alone but the weights are still worked out.
  if (_needToCalMesh && blendShape >= 0 && blendShape < shared->blendShapeCount()) {
    std::vector<Vector3> v, nn, t;
    if (shared->GetBlendShapeFrameVertices(blendShape, 0, v, nn, t)) {
      for (std::size_t i = 0; i < n && i < v.size(); ++i) dv[i] = v[i];
      for (std::size_t i = 0; i < n && i < nn.size(); ++i) dn[i] = nn[i];
      for (std::size_t i = 0; i < n && i < t.size(); ++i) dt[i] = t[i];
    }
  }

  std::vector<float> result(n, weight);
  const bool usePlane = separationBlendDist > 0.0f && plane;
  const Vector3 planePoint = usePlane ? plane->position() : Vector3(0.0f);
  const Vector3 planeNormal = usePlane ? engine::Vec3::Normalized(plane->forward()) : Vector3(0.0f);
  engine::Transform* rt = renderer->transform();
  for (std::size_t i = 0; i < n; ++i) {
    // e scales the deltas added to the pose, w is the weight returned. They are equal except
    // behind the plane.
    float e = weight, w = weight;
    if (usePlane) {
      // Signed distance in world units, so the blend distance doesn't depend on the object's
      // scale. Negative means behind the plane, against its forward axis.
      const float d = engine::Vec3::Dot(rt->TransformPoint(positions[i]) - planePoint, planeNormal);
      if (d < 0.0f) {
        // Behind the plane e runs from weight to -1 over the blend distance, and w is its
        // opposite. With weight 0 and a blend distance of 0.2, a vertex 0.05 behind gets t = 0.25,
        // e = -0.25 and w = 0.25; from 0.2 on, e is -1 and w is 1.
        const float t = engine::Mathf::Clamp(-d / separationBlendDist, 0.0f, 1.0f);
        e = weight + (-1.0f - weight) * t;
        w = -e;
      }
    }
    result[i] = w;
    positions[i] += e * dv[i];
    norms[i] += e * dn[i];
    tans[i] = Vector4(tans[i].x + e * dt[i].x, tans[i].y + e * dt[i].y, tans[i].z + e * dt[i].z, tans[i].w);
  }
  target->set_vertices(std::move(positions));
  target->set_normals(std::move(norms));
  target->set_tangents(std::move(tans));
  return result;
}

// Stores end minus start by index, so both shapes need the same vertex order. An entry missing on
// either side keeps a zero offset and doesn't move.
void SculptableMesh::ComputeVerticesOffsets(const std::vector<Vector3>& startVerts, const std::vector<Vector3>& endVerts,
                                            const std::vector<Vector3>& startNorms, const std::vector<Vector3>& endNorms,
                                            const std::vector<Vector4>& startTans, const std::vector<Vector4>& endTans) {
  const std::size_t n = startVerts.size();
  endVerticesOffsets.assign(n, Vector3(0.0f));
  endNormalsOffsets.assign(n, Vector3(0.0f));
  endTangentsOffsets.assign(n, Vector4(0.0f));
  for (std::size_t i = 0; i < n; ++i) {
    if (i < endVerts.size()) endVerticesOffsets[i] = endVerts[i] - startVerts[i];
    if (i < endNorms.size() && i < startNorms.size()) endNormalsOffsets[i] = endNorms[i] - startNorms[i];
    if (i < endTans.size() && i < startTans.size()) endTangentsOffsets[i] = endTans[i] - startTans[i];
  }
}

// The world length of each vertex's way from start to end, which ModifyMesh uses to slow down
// vertices with far to go. It holds for the transform's scale at the time of the call.
void SculptableMesh::ComputeWorldDistances() {
  if (worldDistances.size() != endVerticesOffsets.size()) worldDistances.assign(endVerticesOffsets.size(), 0.0f);
  engine::Transform* t = transform();
  for (std::size_t i = 0; i < endVerticesOffsets.size(); ++i)
    worldDistances[i] = engine::Vec3::Magnitude(t->TransformVector(endVerticesOffsets[i]));
}

// Amounts outside 0 to 1 are clamped, so 1.5 adds the offset once.
Vector3 SculptableMesh::AddOffset(const Vector3& v, const Vector3& offset, float amount) {
  return v + offset * engine::Mathf::Clamp01(amount);
}

// Returns false with an error logged when there is nothing usable to sculpt, and then leaves the
// skinned renderer in place. On success that renderer is gone, so a repeated call has to return
// before looking for it.
bool SculptableMesh::Prepare() {
  if (prepared) return true;
  const std::string& objectName = gameObject()->name();
  skinnedMeshRenderer = GetComponent<engine::SkinnedMeshRenderer>();
  meshCollider = GetComponent<engine::MeshCollider>();
  engine::SkinnedMeshRenderer* renderer = skinnedMeshRenderer.get();
  if (!renderer || !renderer->sharedMesh()) {
    engine::Debug::LogError("SculptableMesh: " + objectName + " has no skinned mesh renderer with a mesh to sculpt");
    return false;
  }
  if (renderer->sharedMesh()->vertexCount() == 0) {
    engine::Debug::LogError("SculptableMesh: " + objectName + " has a mesh without vertices");
    return false;
  }

  engine::Mesh* baked = engine::World::Get().CreateAsset<engine::Mesh>(objectName + " (sculpted)");
  weights = BakeMeshWithBlendShape(renderer, baked, blendShapeIndex, 1.0f - defaultWeight, separationPlane.get(),
                                   separationPlaneBlendFactor, needToCalMesh);
  startVertices = baked->vertices();
  startNormals = baked->normals();
  startTangents = baked->tangents();

  // The target: the renderer's pose at weight 1 of the blend shape, nothing added.
  engine::Mesh* targetMesh = engine::World::Get().CreateAsset<engine::Mesh>(objectName + " (target)");
  // The renderer's own blend shape weight is changed only for this bake and put back afterwards,
  // since a failure below leaves the renderer in use.
  const float oldWeight = renderer->GetBlendShapeWeight(blendShapeIndex);
  renderer->SetBlendShapeWeight(blendShapeIndex, 1.0f);
  BakeMeshWithBlendShape(renderer, targetMesh, blendShapeIndex, 0.0f, nullptr, 0.0f, needToCalMesh);
  renderer->SetBlendShapeWeight(blendShapeIndex, oldWeight);
  // Offsets pair vertices by index, so differing counts can't be used.
  const bool sameCount = targetMesh->vertexCount() == baked->vertexCount() && !startVertices.empty();
  if (sameCount)
    ComputeVerticesOffsets(startVertices, targetMesh->vertices(), startNormals, targetMesh->normals(), startTangents,
                           targetMesh->tangents());
  // Only the offsets are needed from here on; the temporary mesh goes on both the good and the
  // failing path.
  engine::Object::DestroyImmediate(targetMesh);
  if (!sameCount) {
    engine::Debug::LogError("SculptableMesh: " + objectName + " has start and target shapes of different vertex counts");
    // Emptying the arrays also makes a later Init return at once, as it tests for vertices.
    engine::Object::DestroyImmediate(baked);
    weights.clear();
    startVertices.clear();
    startNormals.clear();
    startTangents.clear();
    return false;
  }
  mesh = baked;
  // Init restores these, so they are copied before any stroke changes the weights.
  defaultWeights = weights;
  colors32.assign(weights.size(), engine::Color32());
  vertices = startVertices;
  normals = startNormals;
  tangents = startTangents;

  // The plain renderer takes the skinned one's place.
  engine::Material* material = renderer->sharedMaterial();
  // Material and shadow settings are read while the skinned renderer still exists; it is destroyed
  // a few lines below.
  const engine::ShadowCastingMode shadows = renderer->shadowCastingMode();
  const bool receive = renderer->receiveShadows();
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
  filter->set_sharedMesh(baked);
  engine::MeshRenderer* plain = GetComponent<engine::MeshRenderer>();
  if (!plain) plain = gameObject()->AddComponent<engine::MeshRenderer>();
  plain->set_sharedMaterial(material);
  plain->set_shadowCastingMode(shadows);
  plain->set_receiveShadows(receive);
  // Removed at once rather than at the end of the frame, so that the two renderers don't both draw
  // the object.
  engine::Object::DestroyImmediate(renderer);

  ConvertWeightsToColors();
  // The baseline of GetProgression. It stays valid after Init, which returns to the same weights.
  startWeightSum = GetWeightSum();
  // The collider takes the new shape so that rays hit what the player sees.
  if (meshCollider) meshCollider->set_sharedMesh(baked);
  // A further holder of the same mesh, so it shows later strokes without being told.
  if (additional) additional->set_sharedMesh(baked);
  // The bounds are measured first and then enlarged about their centre, leaving room for vertices
  // that sculpting moves outwards. Strokes don't measure them again.
  baked->RecalculateBounds();
  engine::Bounds bounds = baked->bounds();
  bounds.set_size(bounds.size() * boundsSizeMultiplier);
  baked->set_bounds(bounds);
  ComputeWorldDistances();
  prepared = true;
  return true;
}

// Call it after Upload, since the collider reads the vertices from the mesh. Without a collider or
// before Prepare it does nothing.
void SculptableMesh::GiveColliderTheMesh() {
  if (!meshCollider || !mesh) return;
  // Same triangles, moved vertices: a refit is enough.
  if (meshCollider->sharedMeshAsset() == mesh.get())
    meshCollider->Refit();
  else
    meshCollider->set_sharedMesh(mesh.get());
}

// Computes from the start shape each time instead of adding to the current position, so repeated
// strokes gather no rounding drift.
void SculptableMesh::RebuildVertex(std::size_t i) {
  const float w = engine::Mathf::Clamp01(weights[i]);
  vertices[i] = startVertices[i] + w * endVerticesOffsets[i];
  normals[i] = startNormals[i] + w * endNormalsOffsets[i];
  tangents[i] = WithDirection(startTangents[i], endTangentsOffsets[i], w);
}

void SculptableMesh::RebuildAll() {
  for (std::size_t i = 0; i < vertices.size(); ++i) RebuildVertex(i);
}

// Pushes the whole arrays. Colours are set apart, by the callers.
void SculptableMesh::Upload() {
  if (!mesh) return;
  mesh->set_vertices(vertices);
  mesh->set_normals(normals);
  mesh->set_tangents(tangents);
}

// Raises the weights of the vertices under a round brush on the screen and returns the sum of the
// changes, 0 when nothing moved. Vertices are projected from their current, already sculpted
// positions. Depth isn't compared, so those on the far side under the brush change too.
float SculptableMesh::ModifyMesh(const Vector3& brushWorldPosition, float brushSizeViewport, float brushStrength,
                                 bool updateMeshCollider) {
  if (!prepared) return 0.0f;
  const engine::Matrix4x4 VP = VPSpace::ComputeWorldToVPMatrix(RefreshCamera());
  const engine::Matrix4x4 M = VP * transform()->localToWorldMatrix();
  const engine::Vector2 b = VPSpace::FastToViewport(brushWorldPosition, VP);
  // Scales x and y differences so that the brush is round on screen whatever the aspect ratio.
  const engine::Vector2 k = VPSpace::GetRatioVec();
  // Squared radius, to compare with squared distances and spare a root per vertex.
  const float R = brushSizeViewport * brushSizeViewport;
  // The rows of M that VP space needs (x, y and w), summed in the order of
  // the matrix product, so that points land where FastToViewport puts them.
  const engine::Vector4 c0 = M[0], c1 = M[1], c2 = M[2], c3 = M[3];
  float total = 0.0f;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& v = vertices[i];
    const float w = -(c0.w * v.x + c1.w * v.y + c2.w * v.z + c3.w);
    const float dx = ((c0.x * v.x + c1.x * v.y + c2.x * v.z + c3.x) / w - b.x) * k.x;
    const float dy = ((c0.y * v.x + c1.y * v.y + c2.y * v.z + c3.y) / w - b.y) * k.y;
    const float q = dx * dx + dy * dy;
    // Written as a negation so that a NaN from the division above is skipped too. A brush of size
    // 0 lets no vertex through, so q / R never divides by zero.
    if (!(q < R)) continue;
    // Full strength at the centre, none at the rim, falling with the squared distance. For a
    // radius of 0.05 and a vertex 0.025 away, q / R is 0.000625 / 0.0025 = 0.25, so a strength of
    // 0.1 gives 0.075.
    const float a = (1.0f - engine::Mathf::Clamp01(q / R)) * brushStrength;
    // A longer way to the end shape gives a larger divisor, up to the cap, so those vertices need
    // more strokes.
    const float s = engine::Mathf::Min(maxSculptDistSlowdown, worldDistances[i] * sculptDistSlowdown);
    const float old = weights[i];
    // The small term avoids a division by zero. With s = 1 the 0.075 from above is added almost
    // unchanged; with s = 0 it becomes 750 and the weight goes straight to 1.
    const float now = engine::Mathf::Clamp01(old + a / (s + 0.0001f));
    // Vertices already at the limit cost no rebuild and add nothing to the total.
    if (now == old) continue;
    weights[i] = now;
    RebuildVertex(i);
    SetColor(i);
    total += std::abs(old - now);
  }
  // The upload, the collider refit and the event are spared when the stroke changed no weight.
  if (total > 0.0f) {
    Upload();
    if (mesh) mesh->set_colors(colors);
    if (updateMeshCollider) GiveColliderTheMesh();
    OnMeshModified.Raise();
  }
  return total;
}

// Weights from the threshold up count as a full 1, so progress can complete without every vertex
// being exactly at the end.
float SculptableMesh::GetWeightSum() const {
  float sum = 0.0f;
  for (float w : weights) sum += w < weightThresold ? w : 1.0f;
  return sum;
}

float SculptableMesh::GetProgression() const {
  const float n = static_cast<float>(weights.size());
  // Nothing left to sculpt (or nothing at all) counts as done.
  if (n - startWeightSum <= 0.0f) return 1.0f;
  // The share of the weight that was open at the start. With 100 vertices, a start sum of 20 and a
  // current sum of 60, it is 40 / 80 = 0.5. The clamp covers a sum below the start.
  return engine::Mathf::Clamp01((GetWeightSum() - startWeightSum) / (n - startWeightSum));
}

// Expects both colour arrays to have their size already. The colour is the weight inverted: 0
// gives 255, 1 gives 0, and 0.25 gives 191 after truncation.
void SculptableMesh::SetColor(std::size_t i) {
  const auto c = static_cast<std::uint8_t>(255.0f - 255.0f * engine::Mathf::Clamp01(weights[i]));
  colors32[i] = engine::Color32(c, c, c, c);
  colors[i] = colors32[i].ToColor();
}

// Sizes both arrays to the weights before filling them, which SetColor relies on.
void SculptableMesh::ConvertWeightsToColors() {
  colors32.resize(weights.size());
  colors.resize(weights.size());
  for (std::size_t i = 0; i < weights.size(); ++i) SetColor(i);
  if (mesh) mesh->set_colors(colors);
}

// Restarts the sculpting from the stored weights; before a successful Prepare it does nothing.
void SculptableMesh::Init() {
  if (vertices.empty()) return;
  // A running FinishUpCR would write its own weights over the restored ones on the next frame.
  StopAllCoroutines();
  finishingUp = false;
  weights = defaultWeights;
  RebuildAll();
  Upload();
  ConvertWeightsToColors();
  // The collider takes the restarted shape too, so that rays hit what is shown.
  GiveColliderTheMesh();
  OnMeshModified.Raise();
}

// Drives all weights to 1 over the duration. An earlier run is stopped first, so that two
// coroutines never write the weights in turn.
void SculptableMesh::FinishUp(float duration) {
  finishingUp = false;
  StopAllCoroutines();
  if (!prepared) return;
  StartCoroutine(FinishUpCR(duration));
}

engine::Routine SculptableMesh::FinishUpCR(float duration) {
  finishingUp = true;
  const float start = engine::Time::time();
  // Each step blends from this fixed copy, not from the last frame's weights, which keeps the
  // motion linear in time. It also means that a stroke made during the run is overwritten on the
  // next frame.
  const std::vector<float> from = weights;
  while (true) {
    // A duration of zero or less ends at once on the target.
    const float t = duration > 0.0f ? engine::Mathf::Clamp01((engine::Time::time() - start) / duration) : 1.0f;
    // With a duration of 0.5 s, 0.125 s in gives t = 0.25, and a weight that began at 0.2 stands
    // at 0.2 + 0.8 * 0.25 = 0.4.
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = from[i] + (1.0f - from[i]) * t;
    RebuildAll();
    Upload();
    ConvertWeightsToColors();
    // Tested after the step is applied, so the last pass has put the full shape on screen before
    // the loop ends.
    if (t >= 1.0f) break;
    co_await engine::NextFrame{};
  }
  finishingUp = false;
  // The collider follows the finished shape, so that later rays hit it.
  GiveColliderTheMesh();
}

// Makes the mesh now in the filter the new start shape. The offsets are kept, so the end shape
// shifts along with it.
void SculptableMesh::Capture() {
  if (!prepared) {
    engine::Debug::LogError("SculptableMesh: " + gameObject()->name() + " needs to be prepared before a capture");
    return;
  }
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh()) return;
  engine::Mesh* shown = filter->sharedMesh();
  // Weights and offsets belong to vertex indices, so only a mesh of the same count can be taken.
  if (shown->vertexCount() != static_cast<int>(vertices.size())) {
    engine::Debug::LogError("SculptableMesh: " + gameObject()->name() +
                            " can't capture a mesh of another vertex count");
    return;
  }
  startVertices = shown->vertices();
  startNormals = shown->normals();
  startTangents = shown->tangents();
  // The shown mesh may lack normals or tangents, while RebuildVertex reads both for every vertex.
  startNormals.resize(startVertices.size(), Vector3(0.0f));
  startTangents.resize(startVertices.size(), Vector4(1.0f, 0.0f, 0.0f, 1.0f));
  vertices = startVertices;
  normals = startNormals;
  tangents = startTangents;
  Upload();
  // The offsets haven't changed, but the transform's scale may have since the last call.
  ComputeWorldDistances();
  // The filter may have held another mesh; from here on it shows the one that strokes write to.
  filter->set_sharedMesh(mesh.get());
  if (meshCollider) meshCollider->set_sharedMesh(mesh.get());
}

// Builds the finished shape, every vertex at weight 1, without touching the current weights. Null
// before Prepare. No reference to the copy is kept here, so its lifetime is up to the caller.
engine::Mesh* SculptableMesh::CreateTargetMesh() const {
  if (!mesh) return nullptr;
  engine::Mesh* copy = mesh->Copy();
  std::vector<Vector3> v(startVertices.size()), nn(startVertices.size());
  std::vector<Vector4> t(startVertices.size());
  for (std::size_t i = 0; i < startVertices.size(); ++i) {
    v[i] = startVertices[i] + endVerticesOffsets[i];
    nn[i] = startNormals[i] + endNormalsOffsets[i];
    t[i] = WithDirection(startTangents[i], endTangentsOffsets[i], 1.0f);
  }
  copy->set_vertices(std::move(v));
  copy->set_normals(std::move(nn));
  copy->set_tangents(std::move(t));
  copy->RecalculateBounds();
  return copy;
}

// The mean, not the sum, of the world lengths of the offsets: 0.1 and 0.3 give 0.2. It measures
// them anew instead of reading worldDistances, so it follows the transform's present scale.
float SculptableMesh::GetTotalDeformationMetric() const {
  if (endVerticesOffsets.empty()) return 0.0f;
  engine::Transform* t = transform();
  float sum = 0.0f;
  for (const Vector3& o : endVerticesOffsets) sum += engine::Vec3::Magnitude(t->TransformVector(o));
  return sum / static_cast<float>(endVerticesOffsets.size());
}

// A fill in progress ends where it is; the weights keep their partial values, and the flag is
// cleared because the coroutine can no longer do so.
void SculptableMesh::OnDisable() {
  StopAllCoroutines();
  finishingUp = false;
}

// Prepare created the mesh as an asset of its own, so it is destroyed here along with the
// component.
void SculptableMesh::OnDestroy() {
  if (mesh) engine::Object::DestroyImmediate(mesh.get());
  weights.clear();
  defaultWeights.clear();
  vertices.clear();
  normals.clear();
  tangents.clear();
}
