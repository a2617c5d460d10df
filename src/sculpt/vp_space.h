// VPSpace: the screen-shape-independent projection brushes measure in. It is
// the camera's normalised device space as if the screen had the reference
// portrait shape of 1125 x 2436 pixels, at the camera's own vertical field of
// view: y runs from -1 (bottom) to +1 (top), and x = -1 / +1 are the edges of
// a reference-shaped screen of the same height.
#pragma once

#include "engine/core/math/matrix.h"
#include "engine/core/math/vector.h"

namespace engine {
class Camera;
}

class VPSpace {
 public:
  static inline int referenceScreenWidth = 1125;
  static inline int referenceScreenHeight = 2436;

  // S * P * V: S scales x by the screen-shape factor r, P is the camera's
  // projection matrix and V the world-to-local matrix of its transform (+z
  // forward, scale included). A null `cam` means the main camera; with no
  // camera at all the error is logged and the identity comes back.
  static engine::Matrix4x4 ComputeWorldToVPMatrix(const engine::Camera* cam);

  // Projects a world point through a matrix made by ComputeWorldToVPMatrix:
  // (c.x, c.y) / -c.w. Points behind the camera come out mirrored and points
  // in its plane give infinite or undefined values; no check is made.
  static engine::Vector2 FastToViewport(const engine::Vector3& pos, const engine::Matrix4x4& VP);
  // The same with depth (c.z / -c.w); `w` receives c.w, the negative of the
  // point's distance along the camera's forward axis.
  static engine::Vector3 FastToViewport(const engine::Vector3& pos, const engine::Matrix4x4& VP, float& w);

  static engine::Vector2 WorldToViewportPoint(const engine::Vector3& worldPoint, const engine::Camera* cam);

  // (1, referenceScreenHeight / referenceScreenWidth): turns a VP-space
  // difference into one unit on both axes (half the reference width).
  static engine::Vector2 GetRatioVec();

  // r = (reference height / width) / (screen height / width), on the
  // current screen size.
  static float AspectFactor();
};
