// Whole frames of small fixture scenes, compared pixel by pixel with stored
// PNGs in golden/. Run with CRAFT_UPDATE_GOLDEN=1 to write the PNGs afresh
// (then look at them before keeping them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/math/quaternion.h"
#include "engine/render/screenshots.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

// Builds small scenes in code and checks the finished picture against a stored one. Each test sets
// up a camera and what it sees, then calls ExpectFrame, which renders a single frame and either
// writes it as the new reference or compares it. Everything in the scene must therefore be in
// place before that call. SetUp makes the screen 96 by 128, and a reference of another size fails
// before any pixel is compared.
class GoldenTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Screen::SetResolution(96, 128);
  }

  // Odd x + y takes a and even takes b, so texel (0, 0) is b. Point filtering keeps the squares
  // hard-edged; a caller that wants them smooth has to change the filter afterwards.
  Texture2D* Checker(int size, Color a, Color b) {
    Texture2D* t = world().CreateAsset<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x + y) % 2) ? a : b);
    t->set_filterMode(FilterMode::Point);
    return t;
  }

  Camera* PerspectiveCamera(Vector3 position, Vector3 lookAt, Color background) {
    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    go->transform()->set_position(position);
    go->transform()->LookAt(lookAt);
    Camera* cam = go->AddComponent<Camera>();
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(background);
    return cam;
  }

  GameObject* Place(Mesh* mesh, Material* material, Vector3 position, Vector3 euler, Vector3 scale = Vector3(1)) {
    MeshRenderer* r = Draw(mesh, material);
    r->transform()->set_position(position);
    r->transform()->set_eulerAngles(euler);
    r->transform()->set_localScale(scale);
    return r->gameObject();
  }

  // Renders one frame and compares the screen with golden/<name>.png: every
  // channel within 3, except for at most 0.3% of the pixels (edge pixels
  // that another compiler's rounding may tip over).
  void ExpectFrame(const std::string& name) {
    Step();
    const std::string path = std::string(CRAFT_SOURCE_DIR) + "/tests/engine/render/golden/" + name + ".png";
    // Being set is enough: getenv returns a non-null pointer for a value of 0 too.
    if (std::getenv("CRAFT_UPDATE_GOLDEN")) {
      ASSERT_TRUE(Screenshots::Capture(path));
      GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    // A failed ASSERT, like the skip above, returns from this helper and not from the test that
    // called it, so the call belongs at the end of a test.
    ASSERT_TRUE(in) << "missing " << path << " (run with CRAFT_UPDATE_GOLDEN=1 to make it)";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D expected(1, 1);
    ASSERT_TRUE(expected.LoadImage(bytes));
    RenderTexture* screen = RenderPipeline::screen();
    // The loop below indexes got by the size of want, so unequal sizes could read past the end.
    ASSERT_EQ(expected.width(), screen->width());
    ASSERT_EQ(expected.height(), screen->height());
    auto want = expected.texels();
    auto got = screen->texels();
    int off = 0, worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      // A pixel is judged by its worst channel: differences of 1, 0, 3 and 0 give 3 and pass,
      // while a single 4 counts the pixel as off.
      int d = std::max({std::abs(want[i].r - got[i].r), std::abs(want[i].g - got[i].g), std::abs(want[i].b - got[i].b),
                        std::abs(want[i].a - got[i].a)});
      worst = std::max(worst, d);
      if (d > 3) ++off;
    }
    // The multiplication comes first because 3 / 1000 is 0 in integers: 96 x 128 = 12288 pixels
    // allow 36864 / 1000 = 36 to be off.
    EXPECT_LE(off, static_cast<int>(want.size() * 3 / 1000)) << name << ": " << off << " pixels off, worst by " << worst;
    if (HasFailure()) Screenshots::Capture(std::string(CRAFT_BINARY_DIR) + "/" + name + ".actual.png");
  }
};

TEST_F(GoldenTest, LitTexturedAndTransparentCubes) {
  PerspectiveCamera(Vector3(0, 2.2f, -5), Vector3(0, 0, 0.5f), Color(0.1f, 0.12f, 0.2f, 1));
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->set_eulerAngles(Vector3(45, 30, 0));
  sun->AddComponent<Light>()->set_intensity(0.9f);
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->transform()->set_position(Vector3(1.5f, 0.5f, -1.0f));
  Light* point = lamp->AddComponent<Light>();
  point->set_type(LightType::Point);
  point->set_color(Color(1.0f, 0.6f, 0.2f));
  point->set_range(3.0f);

  Material* ground = world().CreateAsset<Material>(Shader::Find("Standard"));
  ground->set_mainTexture(Checker(2, Color(0.8f, 0.8f, 0.8f), Color(0.35f, 0.35f, 0.4f)));
  ground->set_mainTextureScale(Vector2(4, 4));
  ground->mainTexture()->set_filterMode(FilterMode::Bilinear);
  Place(Quad(-4, -4, 4, 4), ground, Vector3(0, -0.5f, 1), Vector3(90, 0, 0));

  Material* checker = world().CreateAsset<Material>(Shader::Find("Standard"));
  checker->set_mainTexture(Checker(4, Color(0.9f, 0.2f, 0.2f), Color(1, 1, 1)));
  Place(Cube(), checker, Vector3(-1.3f, 0, 0.5f), Vector3(0, 30, 0));

  Mesh* painted = Cube();
  std::vector<Color> colors;
  // Turns a position into a colour: a corner at (-0.5, 0.5, -0.5) becomes (0, 1, 0), pure green.
  for (const Vector3& v : painted->vertices()) colors.emplace_back(v.x + 0.5f, v.y + 0.5f, v.z + 0.5f, 1.0f);
  painted->set_colors(colors);
  Place(painted, world().CreateAsset<Material>(Shader::Find("Lit")), Vector3(1.3f, 0, 1), Vector3(25, -40, 10));

  Material* glass = world().CreateAsset<Material>(Shader::Find("Standard"));
  glass->SetFloat("_Mode", 2);
  glass->set_color(Color(0.3f, 0.6f, 1.0f, 0.45f));
  Place(Cube(), glass, Vector3(0, 0.2f, -1.2f), Vector3(15, 45, 0), Vector3(0.8f));
  ExpectFrame("lit_cubes");
}

TEST_F(GoldenTest, SpritesCutoutAndSortingOrder) {
  Camera* cam = PixelCamera();
  cam->set_orthographicSize(5.0f);
  cam->set_backgroundColor(Color(0.95f, 0.9f, 0.8f, 1));
  Texture2D* disc = world().CreateAsset<Texture2D>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float dx = x - 7.5f, dy = y - 7.5f;
      // The centre lies between texels 7 and 8. Alpha is full up to d = 1/3, about 2.7 texels, and
      // fades to zero at d = 1, 8 texels out; in the corners the formula drops to about -0.5,
      // hence the clamp.
      float d = std::sqrt(dx * dx + dy * dy) / 8.0f;
      disc->SetPixel(x, y, Color(1, 1, 1, std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f)));
    }
  const Color tints[] = {Color(0.9f, 0.2f, 0.2f), Color(0.2f, 0.7f, 0.3f), Color(0.2f, 0.3f, 0.9f)};
  for (int i = 0; i < 3; ++i) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->set_position(Vector3(-1.2f + 1.2f * i, 1.5f - 0.6f * i, 0));
    SpriteRenderer* sr = go->AddComponent<SpriteRenderer>();
    // 16 texels at 6 per unit make a sprite 2.67 units wide, but the next one is only 1.2 to the
    // right and 0.6 lower. They overlap at the same z, which leaves the sorting order to decide.
    sr->set_sprite(Sprite::Create(disc, Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f), 6.0f));
    sr->set_color(tints[i]);
    sr->set_sortingOrder(2 - i);  // the first on top
  }
  Material* cutout = world().CreateAsset<Material>(Shader::Find("Unlit/Transparent Cutout"));
  cutout->set_mainTexture(disc);
  cutout->SetFloat("_Cutoff", 0.4f);
  Place(Quad(-1, -1, 1, 1), cutout, Vector3(-1.5f, -2.5f, 1), Vector3(0, 0, 20), Vector3(1.5f));
  Material* tinted = Transparent(Color(1, 0.8f, 0, 0.5f));
  Place(Quad(-1, -1, 1, 1), tinted, Vector3(1.2f, -2.2f, 0.5f), Vector3(0, 0, -15), Vector3(1.3f));
  ExpectFrame("sprites");
}

TEST_F(GoldenTest, SkinnedBlendShapeStrip) {
  PerspectiveCamera(Vector3(0, 1.5f, -4.5f), Vector3(0, 1.5f, 0), Color(0.15f, 0.15f, 0.15f, 1));
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->set_eulerAngles(Vector3(20, -30, 0));
  sun->AddComponent<Light>();
  GameObject* root = GameObject::Create("Figure");
  const int rows = 9;
  std::vector<Transform*> bones;
  for (int b = 0; b < 3; ++b) {
    Transform* bone = GameObject::Create("Bone")->transform();
    bone->SetParent(b == 0 ? root->transform() : bones.back(), false);
    bone->set_localPosition(Vector3(0, b == 0 ? 0.0f : 1.0f, 0));
    bones.push_back(bone);
  }
  Mesh* mesh = world().CreateAsset<Mesh>("strip");
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<BoneWeight> w;
  std::vector<Vector3> bulge;
  std::vector<int> t;
  for (int r = 0; r < rows; ++r) {
    float y = 3.0f * r / (rows - 1);
    for (int c = 0; c < 2; ++c) {
      v.emplace_back(c ? 0.4f : -0.4f, y, 0.0f);
      uv.emplace_back(static_cast<float>(c), y / 3.0f);
      BoneWeight bw;
      // The top row has y = 3, which would truncate to bone 3; the clamp holds the index at 2, the
      // last bone.
      float f = std::clamp(y, 0.0f, 2.999f);
      int lo = static_cast<int>(f);
      float frac = f - lo;
      // Influence slides from one bone to the next: y = 1.5 gives lo = 1 and frac = 0.5, half bone
      // 1 and half bone 2.
      bw.boneIndex = {lo, std::min(lo + 1, 2), 0, 0};
      bw.weight = {1.0f - frac, lo + 1 <= 2 ? frac : 0.0f, 0, 0};
      w.push_back(bw);
      // sin(y) is positive for 0 < y <= 3, so both edges move outwards, most near mid-height and
      // not at all at the bottom.
      bulge.emplace_back(c ? 0.3f * std::sin(y) : -0.3f * std::sin(y), 0, 0);
    }
    if (r > 0) {
      // Row r owns vertices 2r (left) and 2r + 1 (right). For r = 1, a is 0 and the triangles 0,
      // 2, 3 and 0, 3, 1 join it to the row below.
      int a = 2 * (r - 1);
      t.insert(t.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
  }
  mesh->set_vertices(v);
  mesh->set_uv(uv);
  mesh->set_triangles(t);
  mesh->RecalculateNormals();
  std::vector<Matrix4x4> binds;
  // The bind poses record the bones at rest, so they are taken before the rotations further down;
  // taken after them, the bend would cancel out.
  for (Transform* b : bones) binds.push_back(b->worldToLocalMatrix());
  mesh->set_bindposes(binds);
  ASSERT_TRUE(mesh->set_boneWeights(w));
  ASSERT_TRUE(mesh->AddBlendShapeFrame("bulge", 100.0f, bulge, {}, {}));
  SkinnedMeshRenderer* skin = root->AddComponent<SkinnedMeshRenderer>();
  skin->set_sharedMesh(mesh);
  skin->set_bones(bones);
  Material* m = world().CreateAsset<Material>(Shader::Find("Standard"));
  m->set_mainTexture(Checker(4, Color(0.3f, 0.8f, 0.4f), Color(0.95f, 0.95f, 0.9f)));
  m->SetFloat("_Cull", 0);
  skin->set_sharedMaterial(m);
  // 70 of a frame defined at 100 applies 70% of the offsets: at y = 1.5 each edge moves out by
  // about 0.21.
  skin->SetBlendShapeWeight(0, 70.0f);
  bones[1]->set_localRotation(Quat::Euler(0, 0, 25));
  // This bone is a child of bones[1], so its rotation comes on top of the 25 degrees set there.
  bones[2]->set_localRotation(Quat::Euler(0, 30, 35));
  ExpectFrame("skinned");
}

}  // namespace
}  // namespace engine
