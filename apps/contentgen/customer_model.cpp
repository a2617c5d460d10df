/*
 * Builds two skinned models in code, a customer figure and a gift box, each with its animation
 * clips. Both makers run AddSkeleton first, which creates the nodes and bind poses and returns the
 * rest position of each bone; AddEllipsoid and AddBox then append shapes in model space, each tied
 * to a single bone. The finished mesh moves into the model, and the clips are kept as ProcClip and
 * also converted to glTF animations. Sub-mesh numbers, materials and bone indices are matched by
 * position, so a change in one table or list has to be carried through to the others.
 */
#include "customer_model.h"

#include <cmath>
#include <cstdint>

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// The rest pose is made of translations only. A parent must come before its children, because
// AddSkeleton reads the parent's finished world position.
struct Bone {
  const char* name;
  int parent;  // index into the bone list, -1 for the root
  glm::vec3 offset;  // from the parent, at rest
};

// The skeleton, parents first. Index 0 is the root ("Hips").
const Bone kBones[] = {
    {"Hips", -1, {0.0f, 0.95f, 0.0f}},         // 0
    {"Spine", 0, {0.0f, 0.12f, 0.0f}},         // 1
    {"Chest", 1, {0.0f, 0.20f, 0.0f}},         // 2
    {"TP Neck", 2, {0.0f, 0.22f, 0.0f}},       // 3
    {"TP Head", 3, {0.0f, 0.10f, 0.0f}},       // 4
    {"TP L Shoulder", 2, {-0.20f, 0.18f, 0.0f}},  // 5
    {"TP L Elbow", 5, {-0.01f, -0.27f, 0.0f}},    // 6
    {"TP L Hand", 6, {0.0f, -0.25f, 0.0f}},       // 7
    {"TP R Shoulder", 2, {0.20f, 0.18f, 0.0f}},   // 8
    {"TP R Elbow", 8, {0.01f, -0.27f, 0.0f}},     // 9
    {"TP R Hand", 9, {0.0f, -0.25f, 0.0f}},       // 10
    {"TP L Thigh", 0, {-0.10f, -0.05f, 0.0f}},    // 11
    {"TP L Calf", 11, {0.0f, -0.42f, 0.0f}},      // 12
    {"TP L Foot", 12, {0.0f, -0.40f, 0.0f}},      // 13
    {"TP R Thigh", 0, {0.10f, -0.05f, 0.0f}},     // 14
    {"TP R Calf", 14, {0.0f, -0.42f, 0.0f}},      // 15
    {"TP R Foot", 15, {0.0f, -0.40f, 0.0f}},      // 16
};
constexpr int kBoneCount = static_cast<int>(sizeof(kBones) / sizeof(kBones[0]));

// Appends an ellipsoid around `centre` to sub-mesh `sub`, every vertex
// following `bone`. Triangles face outward (clockwise from the front).
void AddEllipsoid(engine::MeshData& mesh, int sub, const glm::vec3& centre, const glm::vec3& radii, int bone,
                  int rings = 8, int segments = 12) {
  // Indices count from the vertices already in the mesh, so many shapes can share its arrays.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  // Makes (rings + 1) * (segments + 1) vertices, 9 * 13 = 117 by default. The last column repeats
  // the positions of the first with u = 1 instead of 0, so the texture doesn't run backwards
  // across the seam.
  for (int r = 0; r <= rings; ++r) {
    // phi runs from 0 at the bottom pole to pi at the top one.
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 unit(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
      mesh.positions.push_back(centre + unit * radii);
      // Dividing by the radii gives the true surface normal; the direction from the centre would
      // be wrong for unequal radii. With radii 0.2 and 0.1 in x and y, the unit direction (0.707,
      // 0.707) yields the normal (0.447, 0.894), leaning towards the flatter side. No radius may
      // be zero.
      mesh.normals.push_back(glm::normalize(unit / radii));
      mesh.uv0.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                            static_cast<float>(r) / static_cast<float>(rings));
      engine::BoneWeight w;
      // One bone with full weight: the shape moves rigidly and doesn't bend at joints.
      w.boneIndex = {bone, 0, 0, 0};
      w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
      mesh.boneWeights.push_back(w);
    }
  }
  // The caller must have sized subMeshes to cover `sub`.
  std::vector<std::uint32_t>& list = mesh.subMeshes[static_cast<std::size_t>(sub)];
  const auto at = [&](int r, int s) { return base + static_cast<std::uint32_t>(r * (segments + 1) + s); };
  auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    // At the poles a whole ring falls onto one point, so one triangle of each quad there has no
    // area. The small threshold also catches the top pole, where sin(phi) is only nearly zero. By
    // default 24 of the 192 triangles are dropped.
    if (glm::dot(n, n) < 1e-14f) return;
    // Points from the centre to the middle of the triangle. If the cross product runs against it,
    // two corners are swapped, so callers of tri needn't care about corner order.
    const glm::vec3 mid = (mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f - centre;
    if (glm::dot(n, mid) >= 0.0f)
      list.insert(list.end(), {a, b, c});
    else
      list.insert(list.end(), {a, c, b});
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Splits the quad between two rings and two columns along the diagonal both triangles share.
      tri(at(r, s), at(r + 1, s), at(r, s + 1));
      tri(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
    }
}

// Appends a box to sub-mesh `sub`, following `bone`.
void AddBox(engine::MeshData& mesh, int sub, const glm::vec3& lo, const glm::vec3& hi, int bone) {
  // Each face gets its own four vertices, 24 for the box, so that normals and texture coordinates
  // stay separate at the edges. `lo` must lie below `hi` on each axis for the normals to point
  // outward.
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const glm::vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  std::vector<std::uint32_t>& list = mesh.subMeshes[static_cast<std::size_t>(sub)];
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 n = axes[axis] * sign;
      const glm::vec3 u = axes[(axis + 1) % 3], v = glm::cross(n, u);
      const auto b = static_cast<std::uint32_t>(mesh.positions.size());
      for (int corner = 0; corner < 4; ++corner) {
        const float cu = (corner & 1) ? 1.0f : -1.0f, cv = (corner & 2) ? 1.0f : -1.0f;
        // n, u and v are unit axes at right angles, so each component of the sum is 1 or -1;
        // scaling by the half size lands on a corner. For n = +x, u = +y and v = +z, corner 3 is
        // centre + half.
        mesh.positions.push_back(centre + (n + u * cu + v * cv) * half);
        mesh.normals.push_back(n);
        mesh.uv0.emplace_back(cu * 0.5f + 0.5f, cv * 0.5f + 0.5f);
        engine::BoneWeight w;
        w.boneIndex = {bone, 0, 0, 0};
        w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
        mesh.boneWeights.push_back(w);
      }
      // Corners 0 (-u -v), 1 (+u -v), 2 (-u +v), 3 (+u +v); front faces clockwise seen along -n.
      const glm::vec3 face = glm::cross(mesh.positions[b + 1] - mesh.positions[b], mesh.positions[b + 2] - mesh.positions[b]);
      // Compares the direction of the corner edges with the face normal and picks the index order
      // from the result, as AddEllipsoid does.
      if (glm::dot(face, n) >= 0.0f)
        list.insert(list.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
      else
        list.insert(list.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
    }
}

// Builds the nodes of a skeleton after a first "Body" node that shows the
// skinned mesh; fills the mesh's bind poses from the rest pose.
void AddSkeleton(GlbModel& model, engine::MeshData& mesh, const Bone* bones, int count, std::vector<glm::vec3>& world) {
  world.assign(static_cast<std::size_t>(count), glm::vec3(0.0f));
  // The body takes node 0, which puts bone i at node i + 1. This holds only if the model has no
  // nodes yet. Mesh 0 and skin 0 are named ahead of time: the skin is added at the end of this
  // function and the mesh by the caller.
  GlbNode body;
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  model.nodes.push_back(body);
  GlbSkin skin;
  skin.name = "Armature";
  skin.bindPosesFromMesh = 0;
  for (int i = 0; i < count; ++i) {
    GlbNode n;
    n.name = bones[i].name;
    n.translation = bones[i].offset;
    model.nodes.push_back(n);
    // With no rest rotations, world positions are plain sums of offsets: the customer's head is at
    // 0.95 + 0.12 + 0.20 + 0.22 + 0.10 = 1.59.
    world[static_cast<std::size_t>(i)] =
        bones[i].offset + (bones[i].parent >= 0 ? world[static_cast<std::size_t>(bones[i].parent)] : glm::vec3(0.0f));
    // Both indices are shifted by one to pass over the body node.
    if (bones[i].parent >= 0) model.nodes[static_cast<std::size_t>(bones[i].parent + 1)].children.push_back(i + 1);
    skin.joints.push_back(i + 1);
    // The inverse of the bone's rest transform, which is a move by -world because rest poses have
    // no rotation or scale. It takes vertices from model space into the bone's space.
    glm::mat4 bind(1.0f);
    bind[3] = glm::vec4(-world[static_cast<std::size_t>(i)], 1.0f);
    mesh.bindPoses.push_back(bind);
  }
  // Node 1 is bone 0. It must be the only bone without a parent, since another one would be
  // neither in the roots nor in a children list.
  skin.skeleton = 1;
  model.skins.push_back(skin);
  model.roots = {0, 1};
}

// Node index of bone i (node 0 is the body).
int N(int bone) { return bone + 1; }

// Key angles are in degrees and N(..) takes indices into kBones. Each clip's length equals its
// last key time, and each looping clip ends on the keys it starts with, so the wrap shows no jump.
// The figure faces +z, so a negative x angle swings a hanging limb forward.
std::vector<ProcClip> CustomerClips() {
  std::vector<ProcClip> clips;
  const glm::vec3 hipsRest = kBones[0].offset;
  const std::vector<float> walkTimes = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  {
    ProcClip walk{"Walking", true, 1.0f, {}, {}};
    // Legs swing in opposite phases, knees bend on the way forward, arms swing against the legs.
    walk.curves.push_back(RotationCurve(N(11), walkTimes, {{-28, 0, 0}, {0, 0, 0}, {28, 0, 0}, {0, 0, 0}, {-28, 0, 0}}));
    walk.curves.push_back(RotationCurve(N(14), walkTimes, {{28, 0, 0}, {0, 0, 0}, {-28, 0, 0}, {0, 0, 0}, {28, 0, 0}}));
    walk.curves.push_back(RotationCurve(N(12), walkTimes, {{10, 0, 0}, {35, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 0}}));
    walk.curves.push_back(RotationCurve(N(15), walkTimes, {{5, 0, 0}, {10, 0, 0}, {10, 0, 0}, {35, 0, 0}, {5, 0, 0}}));
    // The constant z angle holds the arm slightly away from the body. Left and right need opposite
    // signs: -4 moves the left hand towards -x, and 4 moves the right hand towards +x.
    walk.curves.push_back(RotationCurve(N(5), walkTimes, {{22, 0, -4}, {0, 0, -4}, {-22, 0, -4}, {0, 0, -4}, {22, 0, -4}}));
    walk.curves.push_back(RotationCurve(N(8), walkTimes, {{-22, 0, 4}, {0, 0, 4}, {22, 0, 4}, {0, 0, 4}, {-22, 0, 4}}));
    // Two rises per cycle, to 0.95 + 0.04 = 0.99, at the times when both thighs pass through 0
    // degrees. The hips carry the whole skeleton, so the feet rise as well.
    walk.curves.push_back(OffsetCurve(N(0), hipsRest, walkTimes, {{0, 0, 0}, {0, 0.04f, 0}, {0, 0, 0}, {0, 0.04f, 0}, {0, 0, 0}}));
    clips.push_back(walk);
  }
  const std::vector<float> slow = {0.0f, 1.0f, 2.0f};
  {
    ProcClip idle{"Idle", true, 2.0f, {}, {}};
    idle.curves.push_back(RotationCurve(N(1), slow, {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}}));
    idle.curves.push_back(RotationCurve(N(3), slow, {{0, 0, 0}, {-3, 4, 0}, {0, 0, 0}}));
    idle.curves.push_back(RotationCurve(N(5), slow, {{0, 0, -5}, {0, 0, -8}, {0, 0, -5}}));
    idle.curves.push_back(RotationCurve(N(8), slow, {{0, 0, 5}, {0, 0, 8}, {0, 0, 5}}));
    clips.push_back(idle);
  }
  {
    // The right hand up, waving from the elbow.
    const std::vector<float> t = {0.0f, 0.375f, 0.75f, 1.125f, 1.5f};
    ProcClip wave{"IdleWave", true, 1.5f, {}, {}};
    // At 150 degrees the arm points up and outward. The same key is repeated only to hold it there
    // while the elbow swings between 25 and -25, twice per loop.
    wave.curves.push_back(RotationCurve(N(8), t, {{0, 0, 150}, {0, 0, 150}, {0, 0, 150}, {0, 0, 150}, {0, 0, 150}}));
    wave.curves.push_back(RotationCurve(N(9), t, {{0, 0, 25}, {0, 0, -25}, {0, 0, 25}, {0, 0, -25}, {0, 0, 25}}));
    wave.curves.push_back(RotationCurve(N(3), t, {{0, 0, -4}, {0, 0, -6}, {0, 0, -4}, {0, 0, -6}, {0, 0, -4}}));
    clips.push_back(wave);
  }
  {
    // Little hops with both arms up.
    const std::vector<float> t = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    ProcClip happy{"IdleHappy", true, 1.0f, {}, {}};
    // The hips peak at 0.95 + 0.08 = 1.03, twice per loop, and the arms reach their highest angle
    // at the same keys.
    happy.curves.push_back(OffsetCurve(N(0), hipsRest, t, {{0, 0, 0}, {0, 0.08f, 0}, {0, 0, 0}, {0, 0.08f, 0}, {0, 0, 0}}));
    happy.curves.push_back(RotationCurve(N(5), t, {{0, 0, -120}, {0, 0, -140}, {0, 0, -120}, {0, 0, -140}, {0, 0, -120}}));
    happy.curves.push_back(RotationCurve(N(8), t, {{0, 0, 120}, {0, 0, 140}, {0, 0, 120}, {0, 0, 140}, {0, 0, 120}}));
    happy.curves.push_back(RotationCurve(N(3), t, {{-10, 0, 0}, {-12, 0, 0}, {-10, 0, 0}, {-12, 0, 0}, {-10, 0, 0}}));
    clips.push_back(happy);
  }
  {
    ProcClip neutral{"IdleNeutral", true, 2.0f, {}, {}};
    neutral.curves.push_back(RotationCurve(N(3), slow, {{0, 0, 8}, {0, 0, -8}, {0, 0, 8}}));
    // Moves the hips 0.02 to either side while the neck tilts from 8 to -8 degrees over the same
    // keys.
    neutral.curves.push_back(OffsetCurve(N(0), hipsRest, slow, {{0.02f, 0, 0}, {-0.02f, 0, 0}, {0.02f, 0, 0}}));
    neutral.curves.push_back(RotationCurve(N(5), slow, {{0, 0, -5}, {0, 0, -5}, {0, 0, -5}}));
    neutral.curves.push_back(RotationCurve(N(8), slow, {{0, 0, 5}, {0, 0, 5}, {0, 0, 5}}));
    clips.push_back(neutral);
  }
  {
    // Head down and shaking, shoulders slumped.
    const std::vector<float> t = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
    ProcClip unhappy{"IdleUnhappy", true, 2.0f, {}, {}};
    unhappy.curves.push_back(RotationCurve(N(3), t, {{22, 0, 0}, {22, 15, 0}, {22, 0, 0}, {22, -15, 0}, {22, 0, 0}}));
    // Adds to the neck's forward tilt: the chest's 10 and the neck's 22 lean the head 32 degrees
    // in all.
    unhappy.curves.push_back(RotationCurve(N(2), t, {{10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}}));
    // The signs are the reverse of those in Idle, so the arms lean inward instead of outward.
    unhappy.curves.push_back(RotationCurve(N(5), t, {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}, {0, 0, 4}, {0, 0, 4}}));
    unhappy.curves.push_back(RotationCurve(N(8), t, {{0, 0, -4}, {0, 0, -4}, {0, 0, -4}, {0, 0, -4}, {0, 0, -4}}));
    clips.push_back(unhappy);
  }
  {
    // One wave goodbye.
    const std::vector<float> t = {0.0f, 0.2f, 0.4f, 0.6f, 0.75f};
    // Doesn't loop, so its last keys may differ from its first: the shoulder starts at 20 degrees
    // and ends at 60.
    ProcClip bye{"Bye", false, 0.75f, {}, {}};
    bye.curves.push_back(RotationCurve(N(8), t, {{0, 0, 20}, {0, 0, 145}, {0, 0, 150}, {0, 0, 145}, {0, 0, 60}}));
    bye.curves.push_back(RotationCurve(N(9), t, {{0, 0, 0}, {0, 0, 25}, {0, 0, -25}, {0, 0, 25}, {0, 0, 0}}));
    clips.push_back(bye);
  }
  {
    // A firm head shake with the arms folded in front.
    const std::vector<float> t = {0.0f, 0.2f, 0.4f, 0.6f, 0.75f};
    ProcClip refused{"Refused", false, 0.75f, {}, {}};
    refused.curves.push_back(RotationCurve(N(3), t, {{5, 0, 0}, {5, 25, 0}, {5, -25, 0}, {5, 25, 0}, {5, 0, 0}}));
    // z acts before x here: it first swings the left arm inward, then the negative x angle lifts
    // it forward. The right arm mirrors this with the opposite z sign.
    refused.curves.push_back(RotationCurve(N(5), t, {{-60, 0, 30}, {-70, 0, 40}, {-70, 0, 40}, {-70, 0, 40}, {-60, 0, 30}}));
    refused.curves.push_back(RotationCurve(N(8), t, {{-60, 0, -30}, {-70, 0, -40}, {-70, 0, -40}, {-70, 0, -40}, {-60, 0, -30}}));
    refused.curves.push_back(RotationCurve(N(6), t, {{0, 0, 0}, {0, 60, 0}, {0, 60, 0}, {0, 60, 0}, {0, 0, 0}}));
    refused.curves.push_back(RotationCurve(N(9), t, {{0, 0, 0}, {0, -60, 0}, {0, -60, 0}, {0, -60, 0}, {0, 0, 0}}));
    clips.push_back(refused);
  }
  return clips;
}

}  // namespace

// The pointer leads into model.clips, so it holds only while the model lives and that vector isn't
// changed. An unknown name gives nullptr.
const ProcClip* FindClip(const CharacterModel& model, const std::string& clip) {
  for (const ProcClip& c : model.clips)
    if (c.name == clip) return &c;
  return nullptr;
}

CharacterModel MakeCustomerModel(const CustomerOptions& o) {
  CharacterModel out;
  engine::MeshData mesh;
  mesh.name = o.name;
  // Must happen before any shape is added. The enum below uses the same order, as do the materials
  // further down.
  mesh.subMeshes.resize(6);  // skin, shirt, pants, shoes, hair, eyes
  std::vector<glm::vec3> world;
  // Fills `world`, which each shape below reads for its position.
  AddSkeleton(out.model, mesh, kBones, kBoneCount, world);
  enum { Skin, Shirt, Pants, Shoes, Hair, Eyes };
  auto at = [&](int bone) { return world[static_cast<std::size_t>(bone)]; };
  AddEllipsoid(mesh, Pants, at(0) + glm::vec3(0, 0.02f, 0), {0.17f, 0.12f, 0.12f}, 0);
  AddEllipsoid(mesh, Shirt, at(1) + glm::vec3(0, 0.06f, 0), {0.18f, 0.14f, 0.13f}, 1);
  AddEllipsoid(mesh, Shirt, at(2) + glm::vec3(0, 0.07f, 0), {0.21f, 0.17f, 0.14f}, 2);
  AddEllipsoid(mesh, Skin, at(3) + glm::vec3(0, 0.02f, 0), {0.06f, 0.07f, 0.06f}, 3);
  AddEllipsoid(mesh, Skin, at(4) + glm::vec3(0, 0.09f, 0), {0.15f, 0.17f, 0.15f}, 4, 12, 16);
  // Set higher and further back than the skull so that the face stays free: its front reaches z =
  // 0.13 against the skull's 0.15, while its back reaches -0.18 against -0.15.
  AddEllipsoid(mesh, Hair, at(4) + glm::vec3(0, 0.16f, -0.025f), {0.16f, 0.12f, 0.155f}, 4, 10, 16);
  for (float side : {-1.0f, 1.0f}) {
    // At this spot the skull's surface is at about z = 0.138, and the eye reaches 0.135 + 0.02 =
    // 0.155, so it stands out a little.
    AddEllipsoid(mesh, Eyes, at(4) + glm::vec3(side * 0.055f, 0.11f, 0.135f), {0.024f, 0.03f, 0.02f}, 4, 6, 8);
    AddEllipsoid(mesh, Skin, at(4) + glm::vec3(side * 0.15f, 0.08f, 0.0f), {0.025f, 0.04f, 0.03f}, 4, 6, 8);  // ears
  }
  AddEllipsoid(mesh, Skin, at(4) + glm::vec3(0, 0.07f, 0.15f), {0.025f, 0.03f, 0.03f}, 4, 6, 8);  // nose
  // Relies on kBones listing shoulder, elbow and hand in a row from 5 and from 8.
  for (int arm : {5, 8}) {
    // Reaches from 0.04 above the shoulder to 0.28 below it, just past the elbow at 0.27. Such
    // overlaps cover the joints, since each part moves rigidly.
    AddEllipsoid(mesh, Shirt, at(arm) + glm::vec3(0, -0.12f, 0), {0.06f, 0.16f, 0.06f}, arm);
    AddEllipsoid(mesh, Skin, at(arm + 1) + glm::vec3(0, -0.12f, 0), {0.045f, 0.14f, 0.045f}, arm + 1);
    AddEllipsoid(mesh, Skin, at(arm + 2) + glm::vec3(0, -0.05f, 0), {0.05f, 0.06f, 0.04f}, arm + 2);
  }
  for (int leg : {11, 14}) {
    AddEllipsoid(mesh, Pants, at(leg) + glm::vec3(0, -0.2f, 0), {0.08f, 0.23f, 0.08f}, leg);
    AddEllipsoid(mesh, Pants, at(leg + 1) + glm::vec3(0, -0.2f, 0), {0.065f, 0.22f, 0.065f}, leg + 1);
    // The ankle rests at 0.95 - 0.05 - 0.42 - 0.40 = 0.08, so the sole, 0.08 below it, lies on y =
    // 0. The box is longer towards +z for the toes.
    AddBox(mesh, Shoes, at(leg + 2) + glm::vec3(-0.06f, -0.08f, -0.07f), at(leg + 2) + glm::vec3(0.06f, 0.02f, 0.16f),
           leg + 2);
  }
  // Moves the mesh out, so all shapes must be in by now. It becomes mesh 0, the one the body node
  // and the skin refer to.
  out.model.meshes.push_back(std::move(mesh));
  out.model.materials = {{o.name + "_skin", o.skin, false},
                         {o.name + "_shirt", o.shirt, false},
                         {o.name + "_pants", o.pants, false},
                         {o.name + "_shoes", {0.15f, 0.1f, 0.08f, 1.0f}, false},
                         {o.name + "_hair", o.hair, false},
                         {o.name + "_eyes", {0.08f, 0.06f, 0.05f, 1.0f}, false}};
  out.model.subMeshMaterials = {{0, 1, 2, 3, 4, 5}};
  out.clips = CustomerClips();
  for (const ProcClip& c : out.clips) out.model.animations.push_back(ToGlbAnimation(c));
  return out;
}

CharacterModel MakeGiftBoxModel(const GiftBoxOptions& o) {
  // Width and depth are halved because the box is centred on x and z; the height stays whole
  // because it stands on y = 0.
  const float w = o.size.x * 0.5f, h = o.size.y, d = o.size.z * 0.5f;
  const float lidH = 0.12f * h;
  // Root at the floor's centre; the lid hinges on the back top edge.
  const Bone bones[] = {
      {"Root", -1, {0.0f, 0.0f, 0.0f}},
      {"bone_lid", 0, {0.0f, h - lidH, -d}},
      {"Bow_B", 1, {0.0f, lidH, d}},
  };
  CharacterModel out;
  engine::MeshData mesh;
  mesh.name = o.name;
  mesh.subMeshes.resize(2);  // paper, ribbon
  std::vector<glm::vec3> world;
  // The literal 3 must match the length of `bones`. The offsets put the hinge at (0, h - lidH, -d)
  // and the bow at (0, h, 0), the middle of the lid's top.
  AddSkeleton(out.model, mesh, bones, 3, world);
  // Half the ribbon's width: the band covers 0.18 of the box's width.
  const float ribbon = 0.09f * o.size.x;
  // The body is inset to 0.97 so that the lid overhangs it. The ribbons reach 0.975 here and 1.01
  // on the lid, just outside the paper, because faces in the same plane would flicker.
  AddBox(mesh, 0, {-w * 0.97f, 0.0f, -d * 0.97f}, {w * 0.97f, h - lidH, d * 0.97f}, 0);  // the box
  AddBox(mesh, 1, {-ribbon, 0.0f, -d * 0.975f}, {ribbon, h - lidH, d * 0.975f}, 0);       // ribbons round it
  AddBox(mesh, 1, {-w * 0.975f, 0.0f, -ribbon}, {w * 0.975f, h - lidH, ribbon}, 0);
  // From here on the paper and ribbons follow bone 1, so the lid's share of the ribbon turns with
  // it.
  AddBox(mesh, 0, {-w, h - lidH, -d}, {w, h, d}, 1);  // the lid
  AddBox(mesh, 1, {-ribbon, h - lidH * 0.9f, -d * 1.01f}, {ribbon, h * 1.005f, d * 1.01f}, 1);
  AddBox(mesh, 1, {-w * 1.01f, h - lidH * 0.9f, -ribbon}, {w * 1.01f, h * 1.005f, ribbon}, 1);
  const glm::vec3 bow = world[2];
  for (float side : {-1.0f, 1.0f})  // the bow's two loops and its knot
    AddEllipsoid(mesh, 1, bow + glm::vec3(side * 0.09f * o.size.x * 1.2f, 0.05f, 0.0f), {0.1f * o.size.x, 0.05f, 0.04f}, 2, 6, 10);
  // The loops leave a narrow gap around the middle, which the knot covers. Its radii are fixed and
  // don't grow with the box.
  AddEllipsoid(mesh, 1, bow + glm::vec3(0.0f, 0.04f, 0.0f), {0.04f, 0.04f, 0.04f}, 2, 6, 8);
  out.model.meshes.push_back(std::move(mesh));
  out.model.materials = {{o.name + "_paper", o.paper, false}, {o.name + "_ribbon", o.ribbon, false}};
  out.model.subMeshMaterials = {{0, 1}};

  const std::vector<float> t = {0.0f, 0.3f, 0.5f};
  // A negative x angle lifts the front edge about the hinge and past upright. Open ends at -110,
  // where Close begins, and Close ends at 0, so playing them in turn shows no jump. Each event
  // sits on the last key, when the lid has come to rest.
  ProcClip open{"Open", false, 0.5f, {RotationCurve(N(1), t, {{0, 0, 0}, {-95, 0, 0}, {-110, 0, 0}})}, {{0.5f, "IsOpened"}}};
  ProcClip close{"Close", false, 0.5f, {RotationCurve(N(1), t, {{-110, 0, 0}, {-20, 0, 0}, {0, 0, 0}})}, {{0.5f, "IsClosed"}}};
  out.clips = {open, close};
  for (const ProcClip& c : out.clips) out.model.animations.push_back(ToGlbAnimation(c));
  return out;
}

}  // namespace contentgen
