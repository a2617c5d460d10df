/*
 * Builds a matrix from world space to the reference-shaped view and projects points through it.
 * Callers with many points can compute the matrix once and reuse it in FastToViewport;
 * WorldToViewportPoint rebuilds it on each call. A kept matrix goes stale when the camera or the
 * screen size changes.
 */
#include "sculpt/vp_space.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

using engine::Matrix4x4;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The casts keep the division fractional. A 1536 x 2048 screen gives 2.165 / 1.333 = 1.624, so its
// side edges land near x = -1.624 and +1.624; a reference-shaped screen gives 1.
float VPSpace::AspectFactor() {
  const float referenceShape = static_cast<float>(referenceScreenHeight) / static_cast<float>(referenceScreenWidth);
  const float screenShape = static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
  return referenceShape / screenShape;
}

Matrix4x4 VPSpace::ComputeWorldToVPMatrix(const engine::Camera* cam) {
  if (!cam) cam = engine::Camera::main();
  if (!cam) {
    engine::Debug::LogError("VPSpace.ComputeWorldToVPMatrix: no camera given and no main camera in the scene");
    return engine::Mat4::Identity();
  }
  const Matrix4x4 scale = engine::Mat4::Scale(Vector3(AspectFactor(), 1.0f, 1.0f));
  return scale * cam->projectionMatrix() * cam->transform()->worldToLocalMatrix();
}

Vector2 VPSpace::FastToViewport(const Vector3& pos, const Matrix4x4& VP) {
  const Vector4 c = VP * Vector4(pos, 1.0f);
  return Vector2(c.x / -c.w, c.y / -c.w);
}

Vector3 VPSpace::FastToViewport(const Vector3& pos, const Matrix4x4& VP, float& w) {
  const Vector4 c = VP * Vector4(pos, 1.0f);
  w = c.w;
  return Vector3(c.x / -c.w, c.y / -c.w, c.z / -c.w);
}

Vector2 VPSpace::WorldToViewportPoint(const Vector3& worldPoint, const engine::Camera* cam) {
  return FastToViewport(worldPoint, ComputeWorldToVPMatrix(cam));
}

Vector2 VPSpace::GetRatioVec() {
  return Vector2(1.0f, static_cast<float>(referenceScreenHeight) / static_cast<float>(referenceScreenWidth));
}
