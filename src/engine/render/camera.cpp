/*
 * Holds a camera's view settings and converts points between world, viewport and screen space.
 * Viewport x and y run from 0 to 1 across the camera's pixel rectangle, and z carries the distance
 * in front of the camera through the conversions. The matrices are worked out from the current
 * transform and settings on each call, unless a custom projection is set, so they can't go stale.
 * The setters for the planes, field of view and aspect refuse bad values with a logged error and
 * keep the old one; CheckProjectionForRender tests the settings together.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/image_effect.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/screen.h"

namespace engine {

Camera* Camera::main() {
  // Takes the first match in the order FindObjectsOfType gives, or null when no enabled camera has
  // the tag.
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Lower depths come first; the stable sort keeps cameras of equal depth in the order they were
  // found.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  return out;
}

Event<Camera*>& Camera::onPreRender() {
  static Event<Camera*> e;
  return e;
}

Event<Camera*>& Camera::onPostRender() {
  static Event<Camera*> e;
  return e;
}

std::string Camera::Describe() const {
  return std::string("Camera '") + (gameObject() ? gameObject()->name() : std::string()) + "'";
}

void Camera::OnEnable() {
  RenderPipeline::Install();
  // Image effects and the kept depth run after each camera's render.
  ImageEffect::Install();
}

void Camera::set_fieldOfView(float degrees) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(degrees > 0.0f && degrees < 180.0f)) {
    Debug::LogError(Describe() + ": fieldOfView " + std::to_string(degrees) + " must lie in (0, 180); refused");
    return;
  }
  fieldOfView_ = degrees;
}

void Camera::set_nearClipPlane(float distance) {
  // An orthographic camera may have a near plane at or behind its own position; a perspective one
  // may not. Each plane is checked against the other's current value, so moving from 1 and 100 to
  // 200 and 1000 needs the far plane set first.
  if (!std::isfinite(distance) || !(distance < far_) || (!orthographic_ && !(distance > 0.0f))) {
    Debug::LogError(Describe() + ": nearClipPlane " + std::to_string(distance) + " must be above 0 and below farClipPlane " +
                    std::to_string(far_) + "; refused");
    return;
  }
  near_ = distance;
}

void Camera::set_farClipPlane(float distance) {
  if (!std::isfinite(distance) || !(distance > near_)) {
    Debug::LogError(Describe() + ": farClipPlane " + std::to_string(distance) + " must be above nearClipPlane " +
                    std::to_string(near_) + "; refused");
    return;
  }
  far_ = distance;
}

void Camera::set_aspect(float aspect) {
  if (!std::isfinite(aspect) || !(aspect > 0.0f)) {
    Debug::LogError(Describe() + ": aspect " + std::to_string(aspect) + " must be positive; refused");
    return;
  }
  aspect_ = aspect;
  // From here on aspect() returns this value instead of following the pixel rectangle.
  aspectSet_ = true;
}

int Camera::targetWidth() const {
  RenderTexture* t = targetTexture_.get();
  return t ? t->width() : Screen::width();
}

int Camera::targetHeight() const {
  RenderTexture* t = targetTexture_.get();
  return t ? t->height() : Screen::height();
}

// Rounds each edge to a whole pixel, rather than the origin and the size, so that neighbouring
// cameras share an edge. On a target 101 wide, the halves 0 to 0.5 and 0.5 to 1 become pixels 0 to
// 51 and 51 to 101, with no gap or overlap.
void Camera::PixelBounds(int& x0, int& y0, int& x1, int& y1) const {
  const float w = static_cast<float>(std::max(0, targetWidth()));
  const float h = static_cast<float>(std::max(0, targetHeight()));
  auto edge = [](float fraction, float size) {
    // std::clamp lets NaN through, and converting NaN to int is undefined.
    if (!std::isfinite(fraction)) fraction = 0.0f;
    return static_cast<int>(std::floor(std::clamp(fraction, 0.0f, 1.0f) * size + 0.5f));
  };
  x0 = edge(rect_.xMin(), w);
  x1 = edge(rect_.xMax(), w);
  y0 = edge(rect_.yMin(), h);
  y1 = edge(rect_.yMax(), h);
  // A rectangle with negative width or height becomes empty, so the sizes derived from it are
  // never negative.
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
}

Rect Camera::pixelRect() const {
  int x0, y0, x1, y1;
  PixelBounds(x0, y0, x1, y1);
  return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
}

int Camera::pixelWidth() const {
  int x0, y0, x1, y1;
  PixelBounds(x0, y0, x1, y1);
  return x1 - x0;
}

int Camera::pixelHeight() const {
  int x0, y0, x1, y1;
  PixelBounds(x0, y0, x1, y1);
  return y1 - y0;
}

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  int w = pixelWidth(), h = pixelHeight();
  // An empty rectangle gives 1, which avoids a division by zero.
  return h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

bool Camera::HasValidProjection() const {
  // A custom matrix replaces the planes, aspect and field of view, so none of them matter here.
  if (projectionSet_) return true;
  if (!std::isfinite(near_) || !std::isfinite(far_) || !(far_ > near_)) return false;
  float a = aspect();
  if (!std::isfinite(a) || !(a > 0.0f)) return false;
  if (orthographic_) return std::isfinite(orthographicSize_) && orthographicSize_ != 0.0f;
  // The near plane is tested again because a value of 0 or less, accepted for an orthographic
  // camera, isn't valid in perspective.
  return near_ > 0.0f && fieldOfView_ > 0.0f && fieldOfView_ < 180.0f;
}

// Logs the problem once rather than on every call; a valid projection clears the flag, so a later
// fault is reported again.
bool Camera::CheckProjectionForRender() {
  if (HasValidProjection()) {
    reportedBadProjection_ = false;
    return true;
  }
  if (!reportedBadProjection_) {
    reportedBadProjection_ = true;
    Debug::LogError(Describe() + ": can't render with nearClipPlane " + std::to_string(near_) + ", farClipPlane " +
                    std::to_string(far_) + " and fieldOfView " + std::to_string(fieldOfView_) +
                    " (near must be above 0 and below far)");
  }
  return false;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projectionSet_) return customProjection_;
  if (!HasValidProjection()) return Mat4::Identity();
  float a = aspect();
  // orthographicSize_ is half the visible height: size 5 with aspect 0.5 shows -5 to 5 vertically
  // and -2.5 to 2.5 horizontally.
  if (orthographic_)
    return Mat4::Ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_, orthographicSize_, near_, far_);
  return Mat4::Perspective(fieldOfView_, a, near_, far_);
}

void Camera::set_projectionMatrix(const Matrix4x4& m) {
  customProjection_ = m;
  projectionSet_ = true;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 worldToLocal = Mat4::Identity();
  // The scale is fixed at one, so scaling the camera's object doesn't distort the view.
  if (Transform* t = transform()) worldToLocal = Mat4::Inverse(Mat4::TRS(t->position(), t->rotation(), Vec3::one));
  // The camera looks along its local +z but view space looks along -z, so a point 10 units ahead
  // gets a view z of -10.
  return Mat4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * worldToLocal;
}

Matrix4x4 Camera::cameraToWorldMatrix() const { return Mat4::Inverse(worldToCameraMatrix()); }

Matrix4x4 Camera::viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  Vector4 clip = projectionMatrix() * view;
  float invW = 1.0f / clip.w;
  // Maps -1 to 1 after the division onto 0 to 1. The z returned is the distance along the view
  // direction, negative for a point behind the camera, which callers must check because x and y
  // alone don't show it.
  return Vector3(clip.x * invW * 0.5f + 0.5f, clip.y * invW * 0.5f + 0.5f, -view.z);
}

// Finds the viewport point on the near and far planes, then moves along the line between them to
// the depth viewport.z. This serves perspective, orthographic and custom projections alike.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  Matrix4x4 inverseProjection = Mat4::Inverse(projectionMatrix());
  float nx = viewport.x * 2.0f - 1.0f;
  float ny = viewport.y * 2.0f - 1.0f;
  Vector4 nearH = inverseProjection * Vector4(nx, ny, -1.0f, 1.0f);
  Vector4 farH = inverseProjection * Vector4(nx, ny, 1.0f, 1.0f);
  Vector3 nearV = Vector3(nearH) / nearH.w;
  Vector3 farV = Vector3(farH) / farH.w;
  float dz = farV.z - nearV.z;
  // View z is negative ahead of the camera, hence the minus sign. With planes at 1 and 101, a
  // depth of 26 gives (-26 + 1) / -100 = 0.25. Depths outside the planes extrapolate along the
  // same line.
  float t = dz != 0.0f ? (-viewport.z - nearV.z) / dz : 0.0f;
  Vector3 view = nearV + (farV - nearV) * t;
  return Mat4::MultiplyPoint3x4(cameraToWorldMatrix(), view);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  Rect r = pixelRect();
  // The rectangle's offset counts: in one that starts at x 100 and is 200 wide, viewport x 0.5 is
  // pixel 200.
  return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  Rect r = pixelRect();
  // An empty rectangle has no inside to measure, so the coordinate becomes 0 instead of a division
  // by zero.
  float x = r.width != 0.0f ? (screen.x - r.x) / r.width : 0.0f;
  float y = r.height != 0.0f ? (screen.y - r.y) / r.height : 0.0f;
  return Vector3(x, y, screen.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  // The ray starts on the near plane, not at the camera's position. Taking a second point on the
  // far plane gives rays that spread in perspective and run parallel in orthographic view.
  Vector3 origin = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, near_));
  Vector3 further = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, far_));
  return Ray(origin, further - origin);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::Render() { RenderPipeline::RenderCamera(this); }

}  // namespace engine
