// Camera: renders the renderers of its culling mask, as seen along its
// transform's +z, into its target texture or the screen, and converts points
// between world, viewport (0..1 over its rect) and screen (pixels from the
// lower left of the target) coordinates. View space looks down -z:
// worldToCameraMatrix flips z, and projectionMatrix is the usual clip matrix.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/color.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/rect.h"
#include "engine/data/fields.h"
#include "engine/render/render_texture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
ENGINE_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)
// What the camera keeps of its depth for image effects (see image_effect.h).
enum class DepthTextureMode { None = 0, Depth = 1 };
ENGINE_ENUM(DepthTextureMode, None, Depth)

class Camera : public Behaviour {
  ENGINE_COMPONENT(Camera)
  ENGINE_FIELDS(Camera, FIELD_AS("fieldOfView", fieldOfView_), FIELD_AS("nearClipPlane", near_),
                FIELD_AS("farClipPlane", far_), FIELD_AS("orthographic", orthographic_),
                FIELD_AS("orthographicSize", orthographicSize_), FIELD_AS("depth", depth_),
                FIELD_AS("cullingMask", cullingMask_), FIELD_AS("clearFlags", clearFlags_),
                FIELD_AS("backgroundColor", backgroundColor_), FIELD_AS("rect", rect_),
                FIELD_AS("targetTexture", targetTexture_), FIELD_AS("depthTextureMode", depthTextureMode_))

 public:
  Camera() = default;
  Camera(const Camera& other) = default;

  // The first enabled camera on an active object tagged "MainCamera"
  // (search order), or null.
  static Camera* main();
  // Every enabled camera on an active object, by depth (ties in search order).
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  // --- projection ---
  // Vertical, in degrees, within (0, 180).
  float fieldOfView() const { return fieldOfView_; }
  void set_fieldOfView(float degrees);
  // Near must stay below far (and above 0 for perspective): other values are
  // refused with an error.
  float nearClipPlane() const { return near_; }
  void set_nearClipPlane(float distance);
  float farClipPlane() const { return far_; }
  void set_farClipPlane(float distance);
  bool orthographic() const { return orthographic_; }
  void set_orthographic(bool v) { orthographic_ = v; }
  // Half the view's height in world units, for orthographic cameras.
  float orthographicSize() const { return orthographicSize_; }
  void set_orthographicSize(float size) { orthographicSize_ = size; }
  // Width over height: the pixel rect's unless set.
  float aspect() const;
  void set_aspect(float aspect);
  void ResetAspect() { aspectSet_ = false; }

  // --- where it draws ---
  // The viewport as fractions of the target (0..1).
  Rect rect() const { return rect_; }
  void set_rect(const Rect& r) { rect_ = r; }
  // The viewport in pixels of the target (rounded to whole pixels).
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // Drawn after cameras of lower depth.
  float depth() const { return depth_; }
  void set_depth(float d) { depth_ = d; }
  int cullingMask() const { return cullingMask_; }
  void set_cullingMask(int mask) { cullingMask_ = mask; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void set_clearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  // Skybox clears to it as well (there is no sky).
  Color backgroundColor() const { return backgroundColor_; }
  void set_backgroundColor(const Color& c) { backgroundColor_ = c; }
  // Null draws to the screen.
  RenderTexture* targetTexture() const { return targetTexture_.get(); }
  void set_targetTexture(RenderTexture* texture) { targetTexture_ = texture; }

  // With Depth, the camera's depth (in world units along its view) is kept
  // after each render for image effects to read.
  DepthTextureMode depthTextureMode() const { return depthTextureMode_; }
  void set_depthTextureMode(DepthTextureMode mode) { depthTextureMode_ = mode; }

  // --- matrices ---
  // The clip matrix for view space looking down -z (custom when set).
  Matrix4x4 projectionMatrix() const;
  void set_projectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix() { projectionSet_ = false; }
  // World to view space: the inverse of the transform's position and
  // rotation (no scale), with z flipped.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  // projectionMatrix * worldToCameraMatrix.
  Matrix4x4 viewProjectionMatrix() const;
  // True when the near and far planes, the field of view and the aspect can
  // make a projection.
  bool HasValidProjection() const;

  // --- conversions (z: distance in front of the camera, in world units) ---
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // Renders now into the target, whether or not the camera is enabled.
  void Render();

  // Raised before and after each camera renders (the UI draws camera-space
  // canvases after theirs).
  static Event<Camera*>& onPreRender();
  static Event<Camera*>& onPostRender();

  // The target's size in pixels (the screen's without a target texture).
  int targetWidth() const;
  int targetHeight() const;
  // Logs the bad projection once per camera; used by the pipeline.
  bool CheckProjectionForRender();

  void OnEnable() override;

 private:
  std::string Describe() const;
  // The viewport in whole pixels: x0, y0, x1, y1 (half-open).
  void PixelBounds(int& x0, int& y0, int& x1, int& y1) const;

  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  bool aspectSet_ = false;
  float aspect_ = 1.0f;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  float depth_ = 0.0f;
  int cullingMask_ = -1;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color backgroundColor_{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
  Ref<RenderTexture> targetTexture_;
  DepthTextureMode depthTextureMode_ = DepthTextureMode::None;
  bool projectionSet_ = false;
  Matrix4x4 customProjection_{1.0f};
  bool reportedBadProjection_ = false;
};

}  // namespace engine
