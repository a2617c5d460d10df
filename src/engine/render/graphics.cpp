/*
 * Copies or shades textures into render targets and textures, and draws single meshes at once, all
 * on the CPU. The Blit overloads choose the destination pixels and pass them to CopyInto when
 * there is no material, or to ShadeInto when there is one; both work through the rows in parallel
 * bands. The render-target overloads also mark the target changed and make it the active one.
 * DrawMeshNow hands its mesh data to DrawGeometryNow, which runs a render pass of its own. Shading
 * here sees the ambient light set by AmbientOnly.
 */
#include "engine/render/graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_threads.h"

namespace engine {
namespace {

ShaderEnvironment AmbientOnly() {
  ShaderEnvironment env;
  Color a = RenderSettings::ambientLight();
  env.ambient = Vector3(a.r, a.g, a.b) * RenderSettings::ambientIntensity();
  return env;
}

// Rows of `dst` in parallel, in fixed bands.
template <class RowFn>
void ForEachRow(int height, RowFn&& fn) {
  constexpr int kRows = 16;
  // Rounds up so the last, shorter band is kept: 100 rows make 7 bands, the last holding rows 96
  // to 99. Bands may run at the same time, so fn must write only to its own row.
  int bands = (height + kRows - 1) / kRows;
  RenderThreads::ParallelFor(bands, [&](int b) {
    int end = std::min(height, (b + 1) * kRows);
    for (int y = b * kRows; y < end; ++y) fn(y);
  });
}

// Needs a non-null source and a dst of exactly w * h pixels, since the equal-size path copies
// dst.size() texels.
bool CopyInto(Texture* source, std::span<Color32> dst, int w, int h) {
  TextureSampler s = source->sampler();
  if (!s.valid()) {
    Debug::LogError("Graphics.Blit: the source texture '" + source->name() + "' holds no pixels");
    return false;
  }
  if (s.width == w && s.height == h) {
    // Blitting a texture onto itself leaves nothing to do, and memcpy must not be given
    // overlapping memory.
    if (s.texels != dst.data()) std::memcpy(dst.data(), s.texels, dst.size() * sizeof(Color32));
    return true;
  }
  // Keeps filtering at the borders from mixing in the opposite edge. Only this local sampler
  // changes, not the texture's own settings.
  s.wrapU = s.wrapV = TextureWrapMode::Clamp;
  ForEachRow(h, [&](int y) {
    float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
      // Samples at pixel centres: a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      Vector4 c = s.Sample(u, v);
      dst[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          ShadedColor32(c);
    }
  });
  return true;
}

// Runs the material once per destination pixel as if on a flat picture, with source as its
// "_MainTex". The source may be null here, unlike in CopyInto.
bool ShadeInto(Texture* source, std::span<Color32> dst, int w, int h, Material* material) {
  Shader* shader = material->shader();
  if (!shader) {
    Debug::LogError("Graphics.Blit: material '" + material->name() + "' has no shader");
    return false;
  }
  // Reading and writing the same pixels: read from a copy.
  Texture* original = source;
  std::unique_ptr<Texture2D> snapshot;
  // Otherwise a shader that samples neighbouring pixels would pick up results already written,
  // depending on how the bands are timed.
  if (source && source->texels().data() == dst.data()) {
    snapshot = std::make_unique<Texture2D>(w, h);
    snapshot->SetPixels32(source->texels());
    snapshot->set_wrapModeU(source->wrapModeU());
    snapshot->set_wrapModeV(source->wrapModeV());
    snapshot->set_filterMode(source->filterMode());
    source = snapshot.get();
  }
  material->SetTexture("_MainTex", source);
  std::unique_ptr<ShaderPass> pass = shader->Bind(*material, AmbientOnly());
  // The snapshot dies when this function returns, so the material must not go on pointing at it.
  // The material is left with the caller's source as "_MainTex", not with the texture it had
  // before.
  material->SetTexture("_MainTex", original);
  if (!pass) return false;
  const RenderState state = material->renderState();
  ForEachRow(h, [&](int y) {
    // One fragment per row, as rows of different bands may be shaded at once.
    Fragment f;
    f.worldNormal = Vector3(0.0f, 0.0f, -1.0f);
    f.uv0.y = f.uv1.y = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
      f.uv0.x = f.uv1.x = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      f.worldPosition = Vector3(f.uv0, 0.0f);
      Vector4 out;
      // A dropped fragment leaves the destination pixel as it was.
      if (!pass->Shade(f, out)) continue;
      // Written as a negated >= so that a NaN alpha fails the test too.
      if (state.alphaTest && !(out.w >= state.alphaCutoff)) continue;
      Color32& d = dst[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      // Blends over what the destination already holds, so a transparent material composites onto
      // it and does not replace it.
      d = BlendPixel(state.blend, out, d);
    }
  });
  return true;
}

}  // namespace

bool Graphics::Blit(Texture* source, RenderTexture* dest) {
  if (!source) {
    Debug::LogError("Graphics.Blit: no source texture");
    return false;
  }
  RenderTexture* target = dest ? dest : RenderPipeline::screen();
  // Must come before colorBuffer() is asked for; on failure the active target stays as it was.
  if (!target->Create()) return false;
  bool ok = CopyInto(source, target->colorBuffer(), target->width(), target->height());
  target->MarkChanged();
  // Receives dest and not target, so a blit to the screen sets the active texture to null.
  RenderTexture::set_active(dest);
  return ok;
}

// The pass index is ignored. A null source is an error only without a material, where the plain
// copy takes over.
bool Graphics::Blit(Texture* source, RenderTexture* dest, Material* material, int /*pass*/) {
  if (!material) return Blit(source, dest);
  RenderTexture* target = dest ? dest : RenderPipeline::screen();
  if (!target->Create()) return false;
  bool ok = ShadeInto(source, target->colorBuffer(), target->width(), target->height(), material);
  target->MarkChanged();
  RenderTexture::set_active(dest);
  return ok;
}

// Writes straight into the texture's raw pixels and leaves the active render target alone.
bool Graphics::Blit(Texture* source, Texture2D* dest, Material* material) {
  if (!dest) {
    Debug::LogError("Graphics.Blit: no destination texture");
    return false;
  }
  std::span<Color32> pixels = dest->GetRawPixels();
  if (pixels.empty()) return false;
  bool ok = material ? ShadeInto(source, pixels, dest->width(), dest->height(), material)
                     : (source ? CopyInto(source, pixels, dest->width(), dest->height()) : false);
  if (!material && !source) Debug::LogError("Graphics.Blit: no source texture");
  dest->Apply(false, false);
  return ok;
}

bool Graphics::DrawMeshNow(const Mesh* mesh, const Matrix4x4& localToWorld, const Matrix4x4& viewProjection,
                           Material* material, int subMesh, RenderTexture* target, const PixelRect* viewport) {
  if (!mesh) {
    Debug::LogError("Graphics.DrawMeshNow: no mesh");
    return false;
  }
  return DrawGeometryNow(mesh->data(), localToWorld, viewProjection, material, subMesh, target, viewport);
}

bool Graphics::DrawGeometryNow(const MeshData& mesh, const Matrix4x4& localToWorld, const Matrix4x4& viewProjection,
                               Material* material, int subMesh, RenderTexture* target, const PixelRect* viewport) {
  // Fails without a log entry, unlike a bad sub-mesh index.
  if (!material || !material->shader()) return false;
  if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= mesh.subMeshes.size()) {
    Debug::LogError("Graphics.DrawMeshNow: sub-mesh " + std::to_string(subMesh) + " is out of range");
    return false;
  }
  RenderTexture* t = target ? target : RenderPipeline::screen();
  if (!t->Create()) return false;
  // Without a viewport the whole target is drawn to.
  PixelRect vp = viewport ? *viewport : PixelRect{0, 0, t->width(), t->height()};
  RenderPipeline::Pass pass(t, vp, viewProjection);
  if (!pass.ok()) return false;
  std::unique_ptr<ShaderPass> program = material->shader()->Bind(*material, AmbientOnly());
  if (!program) return false;
  int batch = pass.rasterizer().AddVertices(MeshVertices(mesh, localToWorld));
  pass.rasterizer().AddTriangles(batch, mesh.subMeshes[static_cast<std::size_t>(subMesh)], program.get(),
                                 material->renderState());
  // The rasterizer was given program as a raw pointer, and program is destroyed on return, before
  // pass. Finish therefore has to run while both are alive.
  pass.Finish();
  return true;
}

}  // namespace engine
