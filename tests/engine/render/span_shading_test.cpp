// Spans of fragments: pictures that do not depend on the number of threads,
// and shaders written with only a per-fragment Shade.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/mathf.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

// A shader that forwards Shade to another shader's pass and declares
// nothing else: what shaders look like when they know only Shade.
class ForwardingShader final : public Shader {
 public:
  // Taking over the inner shader's properties lets a material of this shader hold the same values,
  // such as the main texture, that the inner pass reads when it is bound.
  ForwardingShader(std::string name, const Shader* inner)
      : Shader(std::move(name), RenderQueue::Geometry, RenderState(), inner->properties()), inner_(inner) {}
  // Binds the inner shader to the same material and environment and wraps the result. Since the
  // wrapper overrides Shade alone, everything else a pass can offer comes from the ShaderPass
  // defaults, even where the inner pass has its own version.
  std::unique_ptr<ShaderPass> Bind(const Material& m, const ShaderEnvironment& env) const override {
    struct Pass final : ShaderPass {
      std::unique_ptr<ShaderPass> inner;
      bool Shade(const Fragment& f, Vector4& out) const override { return inner->Shade(f, out); }
    };
    auto pass = std::make_unique<Pass>();
    pass->inner = inner_->Bind(m, env);
    return pass;
  }

 private:
  // Not owned. Bind follows this pointer, so the inner shader must outlive this one.
  const Shader* inner_;
};

// A pass that reads only uv0 and shows what it got for colour and normal.
class UvOnlyShader final : public Shader {
 public:
  // The queue offset places this shader after materials in the plain Geometry queue, so that their
  // fragments have gone through the tile first.
  UvOnlyShader() : Shader("Tests/Uv Only", RenderQueue::Geometry + 10, RenderState(), {}) {}
  std::unique_ptr<ShaderPass> Bind(const Material&, const ShaderEnvironment&) const override {
    struct Pass final : ShaderPass {
      // Declares uv0 as the sole input, although Shade below also reads colour and normal. Those
      // two must then arrive as defaults.
      unsigned inputs() const override { return FragmentInputs::Uv0; }
      bool Shade(const Fragment& f, Vector4& out) const override {
        // The offset of 0.5 makes a zero normal come out as mid grey in green, so that a negative
        // x would show as well as a positive one.
        out = Vector4(f.color.x, 0.5f + f.worldNormal.x, f.uv0.x, 1.0f);
        return true;
      }
    };
    return std::make_unique<Pass>();
  }
};

class SpanShadingTest : public RenderTest {
 protected:
  // Builds a unit sphere from rings of latitude, pole to pole. It needs at least two rings,
  // because the latitude divides by rings - 1, and at least one segment.
  Mesh* Sphere(int rings, int segments) {
    Mesh* m = world().CreateAsset<Mesh>("sphere");
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int r = 0; r < rings; ++r) {
      float lat = Mathf::PI * (static_cast<float>(r) / (rings - 1) - 0.5f);
      // Runs to segments inclusive: the last vertex repeats the first one's position with u = 1,
      // so the texture does not run backwards across the seam.
      for (int s = 0; s <= segments; ++s) {
        float lon = 2.0f * Mathf::PI * static_cast<float>(s) / segments;
        v.emplace_back(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        uv.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1));
      }
    }
    for (int r = 0; r + 1 < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        // Each ring holds segments + 1 vertices, so b lies one ring above a. With 40 segments, r =
        // 1 and s = 2 give a = 43 and b = 84.
        int a = r * (segments + 1) + s, b = a + segments + 1;
        t.insert(t.end(), {a, a + 1, b, b, a + 1, b + 1});
      }
    m->set_vertices(v);
    m->set_uv(uv);
    m->set_triangles(t);
    m->RecalculateNormals();
    return m;
  }

  // Squares of 4 x 4 texels: (0, 0) sums to 0 and is blue, (4, 0) sums to 1 and is yellow. The
  // sharp edges make differences in filtering visible.
  Texture2D* Checker() {
    Texture2D* tex = world().CreateAsset<Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        tex->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? Color(0.9f, 0.8f, 0.3f) : Color(0.2f, 0.4f, 0.9f));
    return tex;  // bilinear
  }

  // A sun, a point light, and a perspective camera on a 300 x 260 screen.
  void Stage() {
    Screen::SetResolution(300, 260);
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->set_eulerAngles(Vector3(40, -20, 0));
    Light* lamp = GameObject::Create("Lamp")->AddComponent<Light>();
    lamp->set_type(LightType::Point);
    lamp->set_range(6.0f);
    lamp->transform()->set_position(Vector3(1.5f, 1.0f, -2.0f));
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->set_position(Vector3(0, 0, -3.2f));
    Camera* c = cam->AddComponent<Camera>();
    c->set_clearFlags(CameraClearFlags::SolidColor);
    c->set_backgroundColor(Color(0.05f, 0.05f, 0.1f, 1));
  }

  // The tilt turns the mesh away from the view axis, so depth and shading vary across its faces.
  MeshRenderer* Place(Mesh* mesh, Material* material, Vector3 position) {
    MeshRenderer* r = Draw(mesh, material);
    r->transform()->set_position(position);
    r->transform()->set_eulerAngles(Vector3(20, 30, 0));
    return r;
  }
};

// The scene is built once and nothing in it moves between steps, so the thread count is the only
// thing that changes from frame to frame.
TEST_F(SpanShadingTest, FramesAreByteIdenticalWithOneThreeAndEightThreads) {
  Stage();
  Material* lit = world().CreateAsset<Material>(Shader::Find("Standard"));
  lit->set_mainTexture(Checker());
  Material* glass = world().CreateAsset<Material>(Shader::Find("Standard"));
  glass->SetFloat("_Mode", 2);
  glass->set_color(Color(1, 0.3f, 0.3f, 0.5f));
  Place(Sphere(40, 40), lit, Vector3(-0.3f, 0, 0));  // 3,000 triangles over many tiles
  Place(Cube(1.2f), glass, Vector3(0.6f, -0.2f, -0.6f));
  std::vector<std::vector<Color32>> frames;
  for (int threads : {1, 3, 8}) {
    RenderThreads::set_threadCount(threads);
    Step();
    frames.push_back(ScreenCopy());
  }
  EXPECT_TRUE(frames[1] == frames[0]) << "3 threads";
  EXPECT_TRUE(frames[2] == frames[0]) << "8 threads";
  int lit_pixels = 0;
  // Guards against three equally empty frames passing. The background's red is 0.05 * 255, about
  // 13, so a value above 40 has to come from a lit surface.
  for (const Color32& c : frames[0]) lit_pixels += c.r > 40;
  EXPECT_GT(lit_pixels, 20000);
}

TEST_F(SpanShadingTest, AShaderWithOnlyShadeDrawsWhatTheBuiltInSpansDraw) {
  Stage();
  Shader* forwarding = Shader::Register(std::make_unique<ForwardingShader>("Tests/Forwarding", Shader::Find("Standard")));
  ASSERT_TRUE(forwarding);
  Texture2D* tex = Checker();
  Material* builtin = world().CreateAsset<Material>(Shader::Find("Standard"));
  builtin->set_mainTexture(tex);
  Material* forwarded = world().CreateAsset<Material>(forwarding);
  forwarded->set_mainTexture(tex);
  // One renderer serves both frames and only its material is swapped, which keeps pose, lights and
  // camera identical.
  MeshRenderer* sphere = Place(Sphere(30, 30), builtin, Vector3(0, 0, 0));
  Step();
  const std::vector<Color32> spans = ScreenCopy();
  sphere->set_sharedMaterial(forwarded);
  Step();
  const std::vector<Color32> perFragment = ScreenCopy();
  int lit = 0, worst = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    lit += spans[i].r > 40;
    // Keeps the largest difference found in any colour channel of any pixel, so a single bad pixel
    // is enough to fail. Alpha is not compared.
    worst = std::max({worst, std::abs(spans[i].r - perFragment[i].r), std::abs(spans[i].g - perFragment[i].g),
                      std::abs(spans[i].b - perFragment[i].b)});
  }
  EXPECT_GT(lit, 10000);
  EXPECT_LE(worst, 3);  // integer against float bilinear filtering
}

TEST_F(SpanShadingTest, ValuesAPassDoesNotReadKeepTheirDefaults) {
  Shader* uvOnly = Shader::Register(std::make_unique<UvOnlyShader>());
  ASSERT_TRUE(uvOnly);
  PixelCamera();
  // A lit, vertex-coloured quad first fills the normals and colours of the
  // same tile, then the uv-only quad is drawn over it.
  Mesh* under = Quad(-30, -30, 30, 30, 1.0f);
  // One colour per vertex, none of them white: a red of 0.2 left over from this quad would read
  // about 51 where 255 is expected.
  under->set_colors(std::vector<Color>(4, Color(0.2f, 0.3f, 0.4f, 1.0f)));
  Draw(under, world().CreateAsset<Material>(Shader::Find("Standard")), "Under");
  Draw(Quad(-10, -10, 10, 10, 0.0f), world().CreateAsset<Material>(uvOnly), "Over");
  Step();
  // The pixel's centre is at x = 0.5, so uv.x is (0.5 + 10) / 20 = 0.525, or about 134 in blue,
  // inside the tolerance of 10.
  Color32 c = ScreenPixel(32, 32);  // the middle of the top quad, uv.x near 0.5
  EXPECT_EQ(c.r, 255);  // colour: white
  EXPECT_NEAR(c.g, 128, 1);  // normal: zero
  EXPECT_NEAR(c.b, 128, 10);
}

}  // namespace
}  // namespace engine
