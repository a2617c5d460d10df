// The rasterizer seen through cameras: what lands on which pixel.
#include "engine/render/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/math/mathf.h"
#include "engine/core/math/quaternion.h"
#include "engine/render/graphics.h"
#include "engine/render/screenshots.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

// Checks the rasterizer from outside: a test places cameras, meshes and materials, advances a
// frame with Step and reads pixels back from the screen or a texture. Many tests use PixelCamera
// on the 64 x 64 screen, where one world unit is one pixel and the centre of pixel x lies at world
// x - 31.5, so expected pixels can be worked out by hand; y counts upwards from the bottom row. A
// change to the scene shows only after another Step. Where a test repeats an arrangement in
// rounds, it destroys the objects of one round before the next.
class RasterizerTest : public RenderTest {};

// EXPECT rather than ASSERT lets all four channels report. The int casts make the 8-bit values
// print as numbers instead of characters.
void ExpectColor(Color32 got, Color32 want, int tolerance, const std::string& what) {
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << " r " << int(got.r) << " vs " << int(want.r);
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << " g " << int(got.g) << " vs " << int(want.g);
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << " b " << int(got.b) << " vs " << int(want.b);
  EXPECT_LE(std::abs(got.a - want.a), tolerance) << what << " a " << int(got.a) << " vs " << int(want.a);
}

const Color32 kBlack(0, 0, 0, 255);
const Color32 kRed(255, 0, 0, 255);
const Color32 kBlue(0, 0, 255, 255);
const Color32 kWhite(255, 255, 255, 255);

TEST_F(RasterizerTest, NearerSurfacesWinWhateverTheOrderOfCreation) {
  PixelCamera();
  for (int order = 0; order < 2; ++order) {
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    if (order == 0) {
      a = Draw(Quad(-10, -10, 10, 10, 5), Unlit(Color::red()));
      b = Draw(Quad(-5, -5, 5, 5, 2), Unlit(Color::blue()));
    } else {
      b = Draw(Quad(-5, -5, 5, 5, 2), Unlit(Color::blue()));
      a = Draw(Quad(-10, -10, 10, 10, 5), Unlit(Color::red()));
    }
    Step();
    EXPECT_EQ(ScreenPixel(32, 32), kBlue) << order;
    // Pixel 24 is at -7.5, outside the blue quad's 5 but inside the red one's 10; pixel 10, at
    // -21.5, is outside both.
    EXPECT_EQ(ScreenPixel(24, 32), kRed) << order;
    EXPECT_EQ(ScreenPixel(10, 32), kBlack) << order;
    Object::DestroyImmediate(a->gameObject());
    Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(RasterizerTest, BackFacesAreCulledByTheMaterialsCullMode) {
  PixelCamera();
  Material* m = Unlit(Color::white());
  Draw(Quad(-8, -8, 8, 8, 0, /*flip=*/true), m);
  Step();
  // A fresh Unlit material culls back faces, so the flipped quad leaves the background showing.
  EXPECT_EQ(ScreenPixel(32, 32), kBlack);
  m->SetFloat("_Cull", 0);
  Step();
  EXPECT_EQ(ScreenPixel(32, 32), kWhite);
  m->SetFloat("_Cull", 1);  // front faces culled: the back one shows
  Step();
  EXPECT_EQ(ScreenPixel(32, 32), kWhite);
  Draw(Quad(-20, -20, -10, 20), m);  // a front face: culled now
  Step();
  EXPECT_EQ(ScreenPixel(15, 32), kBlack);

  // A mirrored object turns its winding: its front is culled, not its back.
  Material* back = Unlit(Color::red());
  // Scaling x by -1 moves the quad to -20..-10 and reverses its winding on screen. Red at pixel 16
  // means the cull test allows for the mirroring; otherwise the quad would count as a back face
  // and vanish. The front-facing quad already there is culled, so it cannot cover the result.
  MeshRenderer* mirrored = Draw(Quad(10, -8, 20, 8), back);
  mirrored->transform()->set_localScale(Vector3(-1, 1, 1));
  Step();
  EXPECT_EQ(ScreenPixel(16, 32), kRed);  // x = -15.5 after the mirror
}

TEST_F(RasterizerTest, TexturedQuadShowsItsTexelsAtKnownPixels) {
  PixelCamera();
  // Each texel carries its own address: red is 60 times the column and green 60 times the row, so
  // a wrong pixel tells which texel it came from.
  Texture2D* tex = world().CreateAsset<Texture2D>(4, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) tex->SetPixel(i, j, Color32(uint8_t(i * 60), uint8_t(j * 60), 100, 255).ToColor());
  tex->set_wrapMode(TextureWrapMode::Clamp);
  tex->set_filterMode(FilterMode::Point);
  Material* m = world().CreateAsset<Material>(Shader::Find("Unlit/Texture"));
  m->set_mainTexture(tex);
  // 32 pixels wide from world -16.5: pixel x samples u = (x - 15) / 32.
  Draw(Quad(-16.5f, -16.5f, 15.5f, 15.5f), m);
  Step();
  // Each texel is 8 pixels wide. Pixel 19 + 8i samples u = (4 + 8i) / 32, the middle of column i,
  // and likewise for rows.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ScreenPixel(19 + 8 * i, 19 + 8 * j), Color32(uint8_t(i * 60), uint8_t(j * 60), 100, 255))
          << i << "," << j;
  EXPECT_EQ(ScreenPixel(16, 16), Color32(0, 0, 100, 255));
  EXPECT_EQ(ScreenPixel(24, 16), Color32(60, 0, 100, 255));  // u = 9 / 32: texel 1
  // Pixel centres on the edges: the left and top edges own them.
  EXPECT_NE(ScreenPixel(15, 20), kBlack);
  EXPECT_NE(ScreenPixel(20, 47), kBlack);
  // These centres, at -16.5 and 15.5, also lie exactly on an edge, but the bottom and right edges
  // do not own them. With one owner per edge, quads side by side neither overlap nor leave a gap.
  EXPECT_EQ(ScreenPixel(20, 15), kBlack);
  EXPECT_EQ(ScreenPixel(47, 20), kBlack);

  tex->set_filterMode(FilterMode::Bilinear);
  m->SetTextureOffset("_MainTex", Vector2(0.0f, 0.0f));
  Step();
  // u = 20 / 32 is 2.5 texels, the middle of texel 2, so bilinear filtering returns its colour
  // unmixed: 2 x 60 = 120.
  EXPECT_EQ(ScreenPixel(35, 35), Color32(120, 120, 100, 255));  // a texel centre
  // u = 8 / 32 is exactly 1.0 texels, midway between the centres at 0.5 and 1.5: (0 + 60) / 2 =
  // 30.
  EXPECT_EQ(ScreenPixel(23, 19), Color32(30, 0, 100, 255));     // halfway between texels 0 and 1
  m->set_mainTextureScale(Vector2(2, 1));  // tiles twice across; clamp holds the last column
  Step();
  // u = 28 / 32 doubles to 1.75, past the end, so the last column answers: 3 x 60 = 180.
  EXPECT_EQ(ScreenPixel(43, 19), Color32(180, 0, 100, 255));
}

TEST_F(RasterizerTest, TextureCoordinatesArePerspectiveCorrect) {
  GameObject* go = GameObject::Create("Persp");
  go->transform()->set_position(Vector3(0, 0, -10));
  Camera* cam = go->AddComponent<Camera>();
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::black());
  Texture2D* tex = world().CreateAsset<Texture2D>(2, 1);
  tex->SetPixel(0, 0, Color::red());
  tex->SetPixel(1, 0, Color::green());
  tex->set_filterMode(FilterMode::Point);
  tex->set_wrapMode(TextureWrapMode::Clamp);
  Material* m = world().CreateAsset<Material>(Shader::Find("Unlit/Texture"));
  m->set_mainTexture(tex);
  m->SetFloat("_Cull", 0);
  // A floor at y = -3 from z = 0 to z = 20, u running with depth.
  Mesh* floor = world().CreateAsset<Mesh>("floor");
  floor->set_vertices({{-5, -3, 0}, {-5, -3, 20}, {5, -3, 20}, {5, -3, 0}});
  floor->set_uv({{0, 0}, {1, 0}, {1, 0}, {0, 0}});
  std::vector<int> tris{0, 1, 2, 0, 2, 3};
  floor->set_triangles(tris);
  Draw(floor, m);
  Step();
  float nearY = cam->WorldToScreenPoint(Vector3(0, -3, 0)).y;
  float farY = cam->WorldToScreenPoint(Vector3(0, -3, 20)).y;
  // This is where u = 0.5 and red turns to green. From the camera at z = -10 the near, middle and
  // far points are 10, 20 and 30 deep. Their drop below the horizon goes with 1 / depth, so the
  // middle lands at 1/20, closer to the far edge's 1/30 than to the near edge's 1/10.
  float midY = cam->WorldToScreenPoint(Vector3(0, -3, 10)).y;
  // One row to either side steps clear of the row the colour boundary itself runs through.
  int below = static_cast<int>(std::floor(midY)) - 1;
  int above = static_cast<int>(std::floor(midY)) + 1;
  ASSERT_LT((nearY + farY) * 0.5f, below);  // affine interpolation would put green here
  EXPECT_EQ(ScreenPixel(32, below), kRed);
  EXPECT_EQ(ScreenPixel(32, above), Color32(0, 255, 0, 255));
}

TEST_F(RasterizerTest, TransparentSurfacesBlendBackToFrontThenBySortingOrder) {
  PixelCamera();
  // At alpha 0.5, with alpha blended like the colours, green over black leaves (0, 0.5, 0, 0.75),
  // then red on top gives (0.5, 0.25, 0, 0.625), or 128, 64, 0 and 159.
  const Color32 expected(128, 64, 0, 159);  // red half over (green half over black)
  for (int order = 0; order < 2; ++order) {
    MeshRenderer* near = nullptr;
    MeshRenderer* far = nullptr;
    if (order == 0) {
      near = Draw(Quad(-8, -8, 8, 8, 2), Transparent(Color(1, 0, 0, 0.5f)));
      far = Draw(Quad(-8, -8, 8, 8, 5), Transparent(Color(0, 1, 0, 0.5f)));
    } else {
      far = Draw(Quad(-8, -8, 8, 8, 5), Transparent(Color(0, 1, 0, 0.5f)));
      near = Draw(Quad(-8, -8, 8, 8, 2), Transparent(Color(1, 0, 0, 0.5f)));
    }
    Step();
    ExpectColor(ScreenPixel(32, 32), expected, 1, "order " + std::to_string(order));
    // A higher sorting order draws later, whatever the distance.
    far->set_sortingOrder(1);
    Step();
    ExpectColor(ScreenPixel(32, 32), Color32(64, 128, 0, 159), 1, "sorted " + std::to_string(order));
    Object::DestroyImmediate(near->gameObject());
    Object::DestroyImmediate(far->gameObject());
  }
  // Opaque geometry behind is drawn first and hides nothing in front of it.
  Draw(Quad(-8, -8, 8, 8, 2), Transparent(Color(1, 1, 1, 0.5f)));
  // Creation order would put the blue quad second, yet it has to be drawn first for the white one
  // to blend with it: half white plus half blue is (128, 128, 255).
  Draw(Quad(-20, -20, 20, 20, 8), Unlit(Color::blue()));
  Step();
  ExpectColor(ScreenPixel(32, 32), Color32(128, 128, 255, 191), 1, "over opaque");
}

TEST_F(RasterizerTest, SharedEdgesAreDrawnExactlyOnce) {
  PixelCamera();
  // A quad whose diagonal runs through pixel centres, and a fan around a
  // vertex that sits on a pixel centre.
  Draw(Quad(-16, -16, 16, 16), Transparent(Color(1, 1, 1, 0.5f)));
  Mesh* fan = world().CreateAsset<Mesh>("fan");
  // 24.5 is the centre of pixel 56, so all eight triangles meet on a sample point.
  std::vector<Vector3> v{{24.5f, 24.5f, 0}};
  std::vector<int> tris;
  for (int i = 0; i < 8; ++i) {
    // Negative angles go round clockwise as the camera sees it, the winding of a front face here.
    float a = -static_cast<float>(i) * Mathf::PI / 4.0f;
    v.emplace_back(24.5f + 6.0f * std::cos(a), 24.5f + 6.0f * std::sin(a), 0.0f);
  }
  // The modulo closes the ring: the last triangle is 0, 8, 1.
  for (int i = 0; i < 8; ++i) tris.insert(tris.end(), {0, 1 + i, 1 + (i + 1) % 8});
  fan->set_vertices(v);
  fan->set_triangles(tris);
  Draw(fan, Transparent(Color(1, 1, 1, 0.5f)));
  Step();
  // Half-transparent white counts the draws: 128 means once, 0 a gap, and a second layer would
  // give about 191.
  for (int y = 16; y < 48; ++y)
    for (int x = 16; x < 48; ++x) ASSERT_EQ(ScreenPixel(x, y).r, 128) << x << "," << y;
  for (int y = 49; y < 64; ++y)
    for (int x = 49; x < 64; ++x) {
      // Outside the fan 0 is right, so this catches double draws but not gaps; the centre is
      // checked on its own below.
      uint8_t r = ScreenPixel(x, y).r;
      ASSERT_TRUE(r == 0 || r == 128) << x << "," << y << " " << int(r);
    }
  EXPECT_EQ(ScreenPixel(56, 56).r, 128);  // the centre vertex's own pixel
}

TEST_F(RasterizerTest, CamerasDrawIntoRenderTexturesThatReadBack) {
  PixelCamera();
  RenderTexture* rt = world().CreateAsset<RenderTexture>(16, 16, 16);
  GameObject* go = GameObject::Create("Polaroid");
  go->transform()->set_position(Vector3(100, 0, -10));
  go->set_layer(4);
  Camera* cam = go->AddComponent<Camera>();
  cam->set_orthographic(true);
  // Half height 8 on 16 rows gives one unit per pixel. The columns span x = 92 to 108, so the red
  // quad fills the left eight.
  cam->set_orthographicSize(8);
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::blue());
  cam->set_targetTexture(rt);
  cam->set_enabled(false);  // only drawn on request
  Draw(Quad(92, -8, 100, 8), Unlit(Color::red()));
  Step();
  EXPECT_FALSE(rt->IsCreated());  // not rendered yet
  cam->Render();
  // ReadPixels takes its source from the active target. Resetting it to null afterwards matters,
  // as the later read expects the screen.
  RenderTexture::set_active(rt);
  Texture2D* shot = world().CreateAsset<Texture2D>(16, 16, TextureFormat::RGB24, false);
  ASSERT_TRUE(shot->ReadPixels(Rect(0, 0, 16, 16), 0, 0));
  shot->Apply();
  RenderTexture::set_active(nullptr);
  EXPECT_EQ(Color32(shot->GetPixel(3, 5)), kRed);
  EXPECT_EQ(Color32(shot->GetPixel(12, 5)), kBlue);
  EXPECT_EQ(ScreenPixel(32, 32), kBlack);  // the screen camera sees none of it
  // With no active target ReadPixels reads the screen.
  Texture2D* fromScreen = world().CreateAsset<Texture2D>(4, 4);
  ASSERT_TRUE(fromScreen->ReadPixels(Rect(30, 30, 4, 4), 0, 0));
  EXPECT_EQ(fromScreen->GetPixels32()[0], kBlack);

  RenderTexture* t1 = RenderTexture::GetTemporary(8, 8, 16);
  RenderTexture::ReleaseTemporary(t1);
  RenderTexture* t2 = RenderTexture::GetTemporary(8, 8, 16);
  // A released texture is handed out again when the same request comes in; t3 asks for another
  // height and gets its own.
  EXPECT_EQ(t1, t2);
  RenderTexture* t3 = RenderTexture::GetTemporary(8, 4, 16);
  EXPECT_NE(t3, t2);
  RenderTexture::ReleaseTemporary(t3);
  RenderTexture::ReleaseTemporary(t2);
  RenderTexture::ReleaseTemporary(rt);
  EXPECT_TRUE(Logged(LogLevel::Error, "not a temporary"));
  // The Ref can still be asked once its object is gone, while the raw pointer t2 would dangle by
  // then.
  Ref<RenderTexture> stale(t2);
  Step(20);
  RenderTexture::GetTemporary(2, 2);
  EXPECT_FALSE(stale);  // unused temporaries go away
}

TEST_F(RasterizerTest, BlitCopiesScalesAndShadesThroughAMaterial) {
  Texture2D* src = world().CreateAsset<Texture2D>(2, 2);
  src->SetPixels32(std::vector<Color32>{kRed, kBlue, kWhite, Color32(10, 20, 30, 40)});
  RenderTexture* same = world().CreateAsset<RenderTexture>(2, 2, 0);
  ASSERT_TRUE(Graphics::Blit(src, same));
  EXPECT_EQ(RenderTexture::active(), same);
  EXPECT_EQ(std::vector<Color32>(same->texels().begin(), same->texels().end()), src->GetPixels32());
  RenderTexture* big = world().CreateAsset<RenderTexture>(8, 8, 0);
  ASSERT_TRUE(Graphics::Blit(same, big));
  EXPECT_EQ(big->texels()[0], kRed);        // corners keep their texel (clamped)
  EXPECT_EQ(big->texels()[63], Color32(10, 20, 30, 40));
  // Pixel (3, 3) samples 3.5 / 8 x 2 = 0.875 texels, 0.375 of the way from the first centre to the
  // second on both axes. The weights are 0.391, 0.234, 0.234 and 0.141, which gives red 255 x
  // 0.625 + 10 x 0.141 = 161.
  ExpectColor(big->texels()[3 * 8 + 3], Color32(161, 63, 124, 225), 1, "bilinear between the four");

  Material* half = world().CreateAsset<Material>(Shader::Find("Unlit/Texture"));
  half->set_color(Color(0.5f, 0.5f, 0.5f, 1.0f));
  ASSERT_TRUE(Graphics::Blit(same, same, half));  // in place, through a copy
  EXPECT_EQ(same->texels()[0], Color32(128, 0, 0, 255));
  // Blit has bound its source to the material, and it is the real texture, not the copy, that
  // stays there.
  EXPECT_EQ(half->mainTexture(), same);
  Texture2D* dst = world().CreateAsset<Texture2D>(2, 2);
  ASSERT_TRUE(Graphics::Blit(src, dst, half));
  EXPECT_EQ(dst->GetPixels32()[1], Color32(0, 0, 128, 255));
  EXPECT_FALSE(Graphics::Blit(nullptr, big));
  EXPECT_TRUE(Logged(LogLevel::Error, "no source texture"));
}

// A lit, textured, partly transparent scene, seen in perspective.
void BuildMixedScene(RenderTest* t, Mesh* cube, Material* lit, Material* glass) {
  GameObject* camGo = GameObject::Create("Cam");
  camGo->transform()->set_position(Vector3(0, 1, -4));
  camGo->transform()->LookAt(Vector3(0, 0, 0));
  Camera* cam = camGo->AddComponent<Camera>();
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::black());
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->set_eulerAngles(Vector3(50, -30, 0));
  sun->AddComponent<Light>();
  (void)t;
  // The cubes step 1.2 to the right and 0.7 deeper, each turned a further 20 degrees about x. The
  // middle one is glass, so both opaque and blended drawing take part.
  for (int i = 0; i < 3; ++i) {
    GameObject* go = GameObject::Create("Cube");
    go->transform()->set_position(Vector3(-1.2f + 1.2f * i, 0, i * 0.7f));
    go->transform()->set_eulerAngles(Vector3(20.0f * i, 35.0f, 10.0f));
    go->AddComponent<MeshFilter>()->set_sharedMesh(cube);
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(i == 1 ? glass : lit);
  }
}

TEST_F(RasterizerTest, ThePictureDoesNotDependOnTheNumberOfThreads) {
  Screen::SetResolution(96, 80);
  Texture2D* tex = world().CreateAsset<Texture2D>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, ((x + y) % 2) ? Color(0.9f, 0.8f, 0.3f) : Color(0.2f, 0.4f, 0.9f));
  Material* lit = world().CreateAsset<Material>(Shader::Find("Standard"));
  lit->set_mainTexture(tex);
  Material* glass = world().CreateAsset<Material>(Shader::Find("Standard"));
  glass->SetFloat("_Mode", 2);
  glass->set_color(Color(1, 0.3f, 0.3f, 0.6f));
  BuildMixedScene(this, Cube(1.0f), lit, glass);
  std::vector<std::vector<Color32>> frames;
  for (int threads : {1, 2, 3, 8}) {
    RenderThreads::set_threadCount(threads);
    Step();
    frames.push_back(ScreenCopy());
  }
  // The match with the single-threaded frame must be exact, without tolerance. The number in the
  // message is a position in the list: 3 stands for 8 threads.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(frames[i] == frames[0]) << "thread set " << i;
  int lit_pixels = 0;
  for (const Color32& c : frames[0]) lit_pixels += c.r != 0 || c.g != 0 || c.b != 0;
  // Four black frames would match as well, so more than 800 of the 7680 pixels must be lit.
  EXPECT_GT(lit_pixels, 800);
}

TEST_F(RasterizerTest, GeometryThroughTheNearPlaneIsClipped) {
  GameObject* go = GameObject::Create("Cam");
  Camera* cam = go->AddComponent<Camera>();
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::black());
  Material* m = Unlit(Color::white());
  m->SetFloat("_Cull", 0);
  // A floor under the camera from behind it to far ahead.
  Mesh* floor = world().CreateAsset<Mesh>("floor");
  // The corners at z = -20 are behind the camera. Projecting them without clipping would divide by
  // a negative depth and turn them upside down, up into the sky.
  floor->set_vertices({{-50, -1, -20}, {-50, -1, 200}, {50, -1, 200}, {50, -1, -20}});
  std::vector<int> tris{0, 1, 2, 0, 2, 3};
  floor->set_triangles(tris);
  Draw(floor, m);
  Step();
  EXPECT_EQ(ScreenPixel(32, 0), kWhite);  // right under the camera
  EXPECT_EQ(ScreenPixel(32, 30), kWhite);  // towards the horizon
  EXPECT_EQ(ScreenPixel(32, 40), kBlack);  // the sky: nothing folded over
  EXPECT_EQ(ScreenPixel(0, 63), kBlack);
}

TEST_F(RasterizerTest, BadGeometryIsSkippedAndMissingAssetsDrawNothing) {
  PixelCamera();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Mesh* mesh = world().CreateAsset<Mesh>("bad");
  mesh->set_vertices({{-20, -20, 0}, {-20, -5, 0}, {-5, -5, 0},      // fine
                      {5, 5, 0}, {5, 20, 0}, {nan, 20, 0},           // NaN corner
                      {0, 0, 0}, {10, 0, 0}, {20, 0, 0},            // no area
                      {1e30f, 1e30f, 0}, {-1e30f, 1e30f, 0}, {0, -1e30f, 0}});  // enormous
  // The enormous triangle is listed as 9, 11, 10 to run clockwise like the good one; as 9, 10, 11
  // it would be a back face and culled for that reason alone.
  std::vector<int> tris{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
  // The indexes are valid, so this succeeds; only the positions are bad.
  ASSERT_TRUE(mesh->set_triangles(tris));
  Material* red = Unlit(Color::red());
  MeshRenderer* r = Draw(mesh, red);
  Step();
  EXPECT_EQ(ScreenPixel(14, 20), kRed);  // the good triangle
  EXPECT_TRUE(Logged(LogLevel::Error, "Mesh 'bad': vertex 5 is not a finite position"));

  // Destroyed mesh, destroyed material, no material, destroyed texture.
  Object::DestroyImmediate(mesh);
  Step();
  EXPECT_EQ(ScreenPixel(14, 20), kBlack);
  MeshRenderer* noMaterial = Draw(Quad(-30, -30, 30, 30, 3), nullptr);
  Material* lost = Unlit(Color::green());
  MeshRenderer* r2 = Draw(Quad(-30, -30, 30, 30, 2), lost);
  Object::DestroyImmediate(lost);
  Texture2D* gone = world().CreateAsset<Texture2D>(2, 2);
  Material* textured = world().CreateAsset<Material>(Shader::Find("Unlit/Texture"));
  textured->set_mainTexture(gone);
  textured->set_color(Color::blue());
  Draw(Quad(-4, -4, 4, 4, 1), textured);
  Object::DestroyImmediate(gone);
  Step();
  // Pixel 10, at -21.5, is inside both 60-unit quads but outside the blue one, so black shows that
  // neither of them drew.
  EXPECT_EQ(ScreenPixel(10, 10), kBlack);
  EXPECT_EQ(ScreenPixel(32, 32), kBlue);  // a missing texture samples as white
  (void)r;
  (void)noMaterial;
  (void)r2;
}

TEST_F(RasterizerTest, LambertLightingWithAmbientAndVertexColours) {
  PixelCamera();
  Mesh* quad = Quad(-10, -10, 10, 10);
  // Red vertices leave green and blue at 0, so the red channel alone measures the light.
  quad->set_colors(std::vector<Color>(4, Color::red()));
  Draw(quad, world().CreateAsset<Material>(Shader::Find("Standard")));
  GameObject* sunGo = GameObject::Create("Sun");
  Light* sun = sunGo->AddComponent<Light>();
  sun->set_intensity(0.5f);  // travelling along +z onto the quad's front
  Step();
  ExpectColor(ScreenPixel(32, 32), Color32(179, 0, 0, 255), 1, "0.2 + 0.5");
  // Turning the sun by 60 degrees halves its part: 0.2 + 0.25 = 0.45, or 115.
  sunGo->transform()->set_eulerAngles(Vector3(0, 60, 0));
  Step();
  ExpectColor(ScreenPixel(32, 32), Color32(115, 0, 0, 255), 1, "0.2 + 0.5 cos 60");
  sun->set_enabled(false);
  Step();
  ExpectColor(ScreenPixel(32, 32), Color32(51, 0, 0, 255), 1, "ambient only");
  GameObject* bulb = GameObject::Create("Bulb");
  bulb->transform()->set_position(Vector3(0, 0, -2));
  Light* point = bulb->AddComponent<Light>();
  point->set_type(LightType::Point);
  point->set_range(4.0f);
  Step();
  // Pixel (31, 31) is at (-0.5, -0.5, 0): 4.5 from the bulb squared, of 16.
  float q = 4.5f / 16.0f;
  // The falloff (1 - q) / (1 + 25q) reaches zero at the range. The last factor is the cosine: the
  // bulb's distance of 2 from the plane over its distance from the pixel. With q = 0.28 the
  // falloff is 0.089 and the cosine 0.94, so lit is 0.284 and red about 73, against 51 from
  // ambient alone.
  float lit = 0.2f + (1 - q) / (1 + 25 * q) * (2.0f / std::sqrt(4.5f));
  ExpectColor(ScreenPixel(31, 31), Color32(uint8_t(lit * 255 + 0.5f), 0, 0, 255), 1, "point light");
}

TEST_F(RasterizerTest, ViewportsMasksDepthOrderAndVisibility) {
  Camera* left = PixelCamera("Left");
  // The left half is 32 pixels wide, so the middle of this camera's view moves to column 16.
  left->set_rect(Rect(0, 0, 0.5f, 1));
  left->set_backgroundColor(Color::red());
  MeshRenderer* quad = Draw(Quad(-4, -4, 4, 4), Unlit(Color::white()));
  quad->gameObject()->set_layer(3);
  Step();
  EXPECT_EQ(ScreenPixel(10, 10), kRed);
  EXPECT_EQ(ScreenPixel(50, 10), kBlack);  // outside its rect
  EXPECT_EQ(ScreenPixel(16, 32), kWhite);  // the quad, centred in the left half
  EXPECT_TRUE(quad->isVisible());

  left->set_cullingMask(~(1 << 3));
  Step();
  EXPECT_EQ(ScreenPixel(16, 32), kRed);
  EXPECT_FALSE(quad->isVisible());

  Camera* top = PixelCamera("Top");
  top->set_depth(1);
  // Only depth is cleared, so the colours Left has drawn stay; depth 1 puts this camera after it.
  top->set_clearFlags(CameraClearFlags::Depth);
  Step();
  EXPECT_EQ(ScreenPixel(10, 10), kRed);    // kept from the first camera
  EXPECT_EQ(ScreenPixel(32, 32), kWhite);  // drawn over it
  EXPECT_TRUE(quad->isVisible());
  quad->transform()->set_position(Vector3(200, 0, 0));
  Step();
  EXPECT_FALSE(quad->isVisible());
  quad->transform()->set_position(Vector3(0, 0, 0));
  quad->set_enabled(false);
  Step();
  EXPECT_FALSE(quad->isVisible());
  // Column 32 is outside Left's rect and Top does not clear colour, so black also shows that the
  // white of an earlier frame has not been carried over.
  EXPECT_EQ(ScreenPixel(32, 32), kBlack);
}

TEST_F(RasterizerTest, SpritesDrawTheirRectTintedAndFlipped) {
  PixelCamera();
  Texture2D* tex = world().CreateAsset<Texture2D>(4, 2);
  tex->set_filterMode(FilterMode::Point);
  // Columns 0 and 1 are white, 2 and 3 green. A red tint turns white to red and green to black, so
  // the two halves can be told apart.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) tex->SetPixel(x, y, x < 2 ? Color::white() : Color(0, 1, 0, 1));
  // The left half of the texture (white), 2 x 2 pixels at 0.1 units each.
  Sprite* sprite = Sprite::Create(tex, Rect(0, 0, 4, 2), Vector2(0.5f, 0.5f), 0.1f);
  ASSERT_NE(sprite, nullptr);
  GameObject* go = GameObject::Create("Sprite");
  SpriteRenderer* sr = go->AddComponent<SpriteRenderer>();
  sr->set_sprite(sprite);
  sr->set_color(Color(1, 0, 0, 1));
  Step();
  // 40 x 20 world units around the origin: left half red (white x red), right black (green x red).
  EXPECT_EQ(ScreenPixel(20, 32), kRed);
  EXPECT_EQ(ScreenPixel(44, 32), kBlack);
  sr->set_flipX(true);
  Step();
  EXPECT_EQ(ScreenPixel(44, 32), kRed);
  // The rect would run from x = 2 to 6 in a texture 4 wide, so no sprite is made.
  EXPECT_EQ(Sprite::Create(tex, Rect(2, 0, 4, 2), Vector2(0.5f, 0.5f)), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "leaves the 4x2 texture"));
}

TEST_F(RasterizerTest, ScreenshotsWriteWhatTheScreenShows) {
  PixelCamera()->set_backgroundColor(Color::blue());
  Draw(Quad(-32, -32, 0, 0), Unlit(Color::red()));  // left of and below the centre
  EXPECT_FALSE(Screen::SetResolution(0, 10));
  EXPECT_TRUE(Logged(LogLevel::Error, "0x10 is not a usable screen size"));
  ASSERT_TRUE(Screen::SetResolution(40, 20));
  Step();
  const std::string path = ::testing::TempDir() + "render_screenshot_test.png";
  ASSERT_TRUE(Screenshots::Capture(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Texture2D shot(1, 1);
  ASSERT_TRUE(shot.LoadImage(bytes));
  EXPECT_EQ(shot.width(), 40);
  EXPECT_EQ(shot.height(), 20);
  // The centre is now (20, 10). Red below left and blue above right mean that neither axis was
  // flipped on the way through the file.
  EXPECT_EQ(Color32(shot.GetPixel(15, 5)), kRed);
  EXPECT_EQ(Color32(shot.GetPixel(30, 15)), kBlue);
  EXPECT_FALSE(Screenshots::Capture("/nonexistent-folder/x.png"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Screenshot '/nonexistent-folder/x.png' could not be written"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A camera that clears the whole screen wipes what came before it, so the
// cameras before it are not drawn (what they see is still visible), unless
// it leaves part of the screen or the colour alone.
TEST_F(RasterizerTest, CamerasWipedByALaterFullScreenClearAreNotDrawn) {
  // One arrangement of the second camera, and whether the first must still be drawn under it.
  struct Case {
    const char* what;
    Rect secondRect;
    CameraClearFlags secondClear;
    bool secondCanRender;
    bool firstDrawn;
  };
  const Case cases[] = {
      {"full-screen colour clear", Rect(0, 0, 1, 1), CameraClearFlags::SolidColor, true, false},
      {"half the screen", Rect(0.5f, 0, 0.5f, 1), CameraClearFlags::SolidColor, true, true},
      {"depth only", Rect(0, 0, 1, 1), CameraClearFlags::Depth, true, true},
      {"near beyond far", Rect(0, 0, 1, 1), CameraClearFlags::SolidColor, false, true},
  };
  for (const Case& c : cases) {
    Camera* first = PixelCamera("First");
    first->set_backgroundColor(Color(1, 0, 0, 1));
    // Each camera sees a layer of its own. Nothing is on layer 9, so the second adds just its
    // clear colour: green at the tested pixel means the first camera's picture survived, blue that
    // it was wiped.
    first->set_cullingMask(1 << 8);
    MeshRenderer* seenByFirst = Draw(Quad(-31, -31, 31, 31), Unlit(Color(0, 1, 0, 1)), "Green");
    seenByFirst->gameObject()->set_layer(8);
    Camera* second = PixelCamera("Second");
    second->set_depth(1);
    second->set_backgroundColor(Color(0, 0, 1, 1));
    second->set_rect(c.secondRect);
    second->set_clearFlags(c.secondClear);
    second->set_cullingMask(1 << 9);
    if (!c.secondCanRender) {  // as a scene file could set it (logged when it fails to render)
      void* fields = FieldsOwnerOf(second);
      // The value is written straight to the field through its metadata, not through a property
      // setter. A camera that cannot render wipes nothing, so the first one has to be kept.
      const FieldInfo* nearField = Camera::StaticFields().Find("nearClipPlane", &fields);
      ASSERT_NE(nearField, nullptr);
      *static_cast<float*>(nearField->Get(fields)) = 5000.0f;
    }
    int firstPostRenders = 0;
    // The handler captures this round's locals by reference, so it must not be called after the
    // round; owner is registered with it and destroyed at the end.
    Texture2D* owner = world().CreateAsset<Texture2D>(1, 1);
    Camera::onPostRender().Add([&](Camera* cam) { firstPostRenders += cam == first; }, owner);
    Step();
    const Color32 left = ScreenPixel(10, 32);
    if (c.firstDrawn) {
      EXPECT_EQ(left, Color32(0, 255, 0, 255)) << c.what;
      EXPECT_EQ(firstPostRenders, 1) << c.what;
    } else {
      EXPECT_EQ(left, Color32(0, 0, 255, 255)) << c.what;
      // The blue pixel alone would look the same had the first camera been drawn and then cleared;
      // the count of zero shows it was skipped.
      EXPECT_EQ(firstPostRenders, 0) << c.what;
    }
    EXPECT_TRUE(seenByFirst->isVisible()) << c.what;
    for (Object* o : {static_cast<Object*>(first->gameObject()), static_cast<Object*>(second->gameObject()),
                      static_cast<Object*>(seenByFirst->gameObject()), static_cast<Object*>(owner)})
      Object::DestroyImmediate(o);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Tiles skip triangles wholly behind what they hold, and forget that bound
// when a draw may push depths back (here one that always passes and writes).
TEST_F(RasterizerTest, HiddenTrianglesAreSkippedButDepthsPushedBackAreSeen) {
  PixelCamera();
  // Each quad gets its own material with an explicit queue, which fixes the drawing order. half
  // and at place it in both axes: 6 around -11.5 covers -17.5 to -5.5, with pixel 20 in the
  // middle.
  auto quad = [&](float z, Color color, int queue, const char* name, float half = 32.0f, float at = 0.0f) {
    Material* m = Unlit(color);
    m->set_renderQueue(queue);
    Draw(Quad(at - half, at - half, at + half, at + half, z), m, name);
    return m;
  };
  quad(0.0f, Color(1, 0, 0, 1), 2000, "Near");
  Material* hidden = quad(3.0f, Color(0, 1, 0, 1), 2001, "Hidden");
  Step();
  EXPECT_EQ(ScreenPixel(20, 20), Color32(255, 0, 0, 255));  // the near quad hides the later one

  // A small always-passing quad far away writes its depth over the near
  // one's; a quad between them drawn afterwards shows through it.
  Material* far = quad(8.0f, Color(0, 0, 1, 1), 2002, "Far", 6.0f, -11.5f);
  far->SetFloat("_ZTest", static_cast<float>(CompareFunction::Always));
  // Moved from 2001 to 2003, it now comes after the far quad at 2002. At pixel 20 the stored depth
  // is by then the far quad's, so z = 3 passes; a tile still holding the old bound would skip it
  // and leave blue.
  hidden->set_renderQueue(2003);
  Step();
  EXPECT_EQ(ScreenPixel(20, 20), Color32(0, 255, 0, 255));
  // Pixel 40 lies outside the small quad, so the near depth stands there and still hides the
  // green.
  EXPECT_EQ(ScreenPixel(40, 40), Color32(255, 0, 0, 255));
}

}  // namespace
}  // namespace engine
