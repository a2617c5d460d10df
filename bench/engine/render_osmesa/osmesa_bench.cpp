// Our rasterizer against Mesa's software OpenGL (llvmpipe through OSMesa) on
// the same scene: the 20,000-triangle lit, textured sphere at 1125 x 2436,
// the same mesh, checker texture (bilinear, no mipmaps), sun and ambient,
// per-pixel Lambert lighting, depth test and back-face culling, with the
// same number of threads. Each benchmark draws our frame, then a child
// process (Mesa reads its thread count once per process) draws Mesa's,
// compares the two pictures and times Mesa's frames. Counters: ours_ms,
// mesa_ms, ratio (ours over Mesa's), differing (share of pixels more than
// 8 apart in a channel), and for more than one thread our speed-up over one
// thread and that per thread.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/render/render_pipeline.h"
#include "engine/render/render_threads.h"
#include "engine/render/sphere_scene.h"

namespace {

using namespace sphere_scene;

// What the child reports back through a pipe.
struct MesaResult {
  double seconds = 0.0;  // per frame
  double differing = 0.0;
  // An empty string means success. The text is a fixed array, not a std::string, because the
  // struct crosses the pipe as raw bytes and a pointer would mean nothing in the parent.
  char error[160] = {};
};

// The GL 2 entry points, looked up through OSMesa.
struct Gl2 {
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
  PFNGLUNIFORMMATRIX3FVPROC UniformMatrix3fv;
  PFNGLUNIFORM3FPROC Uniform3f;
  PFNGLUNIFORM1IPROC Uniform1i;
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;

  bool Load() {
    auto get = [](const char* name) { return reinterpret_cast<void*>(OSMesaGetProcAddress(name)); };
// Builds the GL name from the member's name and casts to that member's own type: CreateShader is
// looked up as "glCreateShader".
#define CRAFT_GL(name) name = reinterpret_cast<decltype(name)>(get("gl" #name))
    CRAFT_GL(CreateShader);
    CRAFT_GL(ShaderSource);
    CRAFT_GL(CompileShader);
    CRAFT_GL(GetShaderiv);
    CRAFT_GL(CreateProgram);
    CRAFT_GL(AttachShader);
    CRAFT_GL(BindAttribLocation);
    CRAFT_GL(LinkProgram);
    CRAFT_GL(GetProgramiv);
    CRAFT_GL(UseProgram);
    CRAFT_GL(GetUniformLocation);
    CRAFT_GL(UniformMatrix4fv);
    CRAFT_GL(UniformMatrix3fv);
    CRAFT_GL(Uniform3f);
    CRAFT_GL(Uniform1i);
    CRAFT_GL(GenBuffers);
    CRAFT_GL(BindBuffer);
    CRAFT_GL(BufferData);
    CRAFT_GL(VertexAttribPointer);
    CRAFT_GL(EnableVertexAttribArray);
#undef CRAFT_GL
    return CreateShader && LinkProgram && VertexAttribPointer && GenBuffers;
  }
};

// The attribute and uniform names here and in the fragment shader must match the strings
// DrawWithMesa passes when it binds locations and sets values.
const char* kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec3 normal;
attribute vec2 uv;
uniform mat4 viewProjection;
uniform mat4 localToWorld;
uniform mat3 normalMatrix;
varying vec3 worldNormal;
varying vec2 texcoord;
void main() {
  worldNormal = normalMatrix * normal;
  texcoord = uv;
  gl_Position = viewProjection * (localToWorld * vec4(position, 1.0));
}
)";

// The normal is normalized again because interpolation between vertices shortens it.
// lightDirection points the way the light travels, hence the minus: a normal of (0, 1, 0) under
// light going (0, -1, 0) gives -dot = 1, full light.
const char* kFragmentShader = R"(#version 120
uniform sampler2D mainTex;
uniform vec3 ambient;
uniform vec3 lightDirection;
uniform vec3 lightColor;
varying vec3 worldNormal;
varying vec2 texcoord;
void main() {
  vec3 n = normalize(worldNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 c = texture2D(mainTex, texcoord);
  vec3 light = ambient + lightColor * max(0.0, -dot(n, lightDirection));
  gl_FragColor = vec4(c.rgb * light, c.a);
}
)";

// Everything the child needs, gathered from our scene before forking.
struct SceneCopy {
  int width = 0, height = 0;
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uv;
  // 32 bits wide, as the upload's 4 bytes per index and GL_UNSIGNED_INT in the draw call expect.
  std::vector<std::uint32_t> indices;
  std::vector<Color32> texture;
  int textureSize = 0;
  Matrix4x4 viewProjection{1.0f}, localToWorld{1.0f};
  glm::mat3 normalMatrix{1.0f};
  Vector3 ambient{0.0f}, lightDirection{0.0f, 0.0f, 1.0f}, lightColor{1.0f};
  Color background;
  std::vector<Color32> ours;  // our picture
};

// Must run after a render and before World::Reset: it reads the live scene and the last picture on
// the screen. The result holds its own copies of the arrays, so it stays usable once the world is
// reset.
SceneCopy CopyScene(Camera* cam) {
  SceneCopy s;
  s.width = Screen::width();
  s.height = Screen::height();
  MeshRenderer* r = FindObjectOfType<MeshRenderer>();
  const MeshData& mesh = r->GetComponent<MeshFilter>()->sharedMesh()->data();
  s.positions = mesh.positions;
  s.normals = mesh.normals;
  s.uv = mesh.uv0;
  s.indices = mesh.subMeshes[0];
  Texture* tex = r->sharedMaterial()->mainTexture();
  // One side is enough only for a square texture; the upload uses it as both width and height.
  // BuildScene makes it 256 x 256.
  s.textureSize = tex->width();
  s.texture.assign(tex->texels().begin(), tex->texels().end());
  s.viewProjection = cam->viewProjectionMatrix();
  s.localToWorld = r->transform()->localToWorldMatrix();
  // The inverse transpose keeps normals perpendicular to the surface even under uneven scaling.
  // For a pure rotation it equals the rotation itself.
  s.normalMatrix = glm::transpose(glm::inverse(glm::mat3(s.localToWorld)));
  Color a = RenderSettings::ambientLight();
  // Colour and intensity are multiplied here, for the ambient light and the sun alike, so the
  // shader needs just one vector for each.
  s.ambient = Vector3(a.r, a.g, a.b) * RenderSettings::ambientIntensity();
  Light* sun = FindObjectOfType<Light>();
  s.lightDirection = Vec3::Normalized(sun->transform()->forward());
  s.lightColor = Vector3(sun->color().r, sun->color().g, sun->color().b) * sun->intensity();
  s.background = cam->backgroundColor();
  auto px = RenderPipeline::screen()->texels();
  s.ours.assign(px.begin(), px.end());
  return s;
}

// In the child: Mesa with `threads` threads draws the scene, compares and times it.
MesaResult DrawWithMesa(const SceneCopy& s, int threads, int frames) {
  MesaResult out;
  auto fail = [&](const char* what) {
    std::snprintf(out.error, sizeof out.error, "%s", what);
    return out;
  };
  // Both variables must be set before the context is created, since Mesa reads them while starting
  // up. They change the child's environment only, so the next run's child can get another thread
  // count.
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  // Pairs of name and value, ended by a single 0.
  const GLint attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_PROFILE,
                           OSMESA_COMPAT_PROFILE, OSMESA_CONTEXT_MAJOR_VERSION, 2, 0};
  OSMesaContext ctx = OSMesaCreateContextAttribs(attribs, nullptr);
  if (!ctx) return fail("OSMesa gave no context");
  // OSMesa draws straight into this memory, so it has to outlive the use of the context and must
  // not be resized.
  std::vector<Color32> buffer(static_cast<std::size_t>(s.width) * s.height);
  if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, s.width, s.height))
    return fail("OSMesa could not make the context current");
  Gl2 gl;
  if (!gl.Load()) return fail("OSMesa lacks the GL 2 entry points");
  // Returns 0 on failure, which GL never uses as the name of a shader.
  auto compile = [&](GLenum type, const char* text) {
    GLuint sh = gl.CreateShader(type);
    gl.ShaderSource(sh, 1, &text, nullptr);
    gl.CompileShader(sh);
    GLint ok = 0;
    gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    return ok ? sh : 0u;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return fail("a shader did not compile");
  GLuint prog = gl.CreateProgram();
  gl.AttachShader(prog, vs);
  gl.AttachShader(prog, fs);
  // Locations take effect at the next link, so they are bound before LinkProgram. The numbers 0, 1
  // and 2 are the slots that upload fills below.
  gl.BindAttribLocation(prog, 0, "position");
  gl.BindAttribLocation(prog, 1, "normal");
  gl.BindAttribLocation(prog, 2, "uv");
  gl.LinkProgram(prog);
  GLint linked = 0;
  gl.GetProgramiv(prog, GL_LINK_STATUS, &linked);
  if (!linked) return fail("the program did not link");
  // Uniform calls act on the program in use, so this comes before them.
  gl.UseProgram(prog);
  gl.UniformMatrix4fv(gl.GetUniformLocation(prog, "viewProjection"), 1, GL_FALSE, &s.viewProjection[0][0]);
  gl.UniformMatrix4fv(gl.GetUniformLocation(prog, "localToWorld"), 1, GL_FALSE, &s.localToWorld[0][0]);
  gl.UniformMatrix3fv(gl.GetUniformLocation(prog, "normalMatrix"), 1, GL_FALSE, &s.normalMatrix[0][0]);
  gl.Uniform3f(gl.GetUniformLocation(prog, "ambient"), s.ambient.x, s.ambient.y, s.ambient.z);
  gl.Uniform3f(gl.GetUniformLocation(prog, "lightDirection"), s.lightDirection.x, s.lightDirection.y,
               s.lightDirection.z);
  gl.Uniform3f(gl.GetUniformLocation(prog, "lightColor"), s.lightColor.x, s.lightColor.y, s.lightColor.z);
  // The sampler gets the number of a texture unit, not the texture's name. Unit 0 is active by
  // default, so the texture bound below lands there.
  gl.Uniform1i(gl.GetUniformLocation(prog, "mainTex"), 0);

  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Only level 0 is uploaded. GL's default minifying filter wants mipmaps and would leave the
  // texture incomplete, so this line is needed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.textureSize, s.textureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               s.texture.data());

  GLuint buffers[4];
  gl.GenBuffers(4, buffers);
  // VertexAttribPointer remembers the buffer bound at that moment, so the order of bind, fill and
  // point matters. Stride 0 means tightly packed elements, and the null pointer is offset 0 in the
  // buffer.
  auto upload = [&](int slot, GLuint b, const auto& data, int components) {
    gl.BindBuffer(GL_ARRAY_BUFFER, b);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(data[0])), data.data(),
                  GL_STATIC_DRAW);
    gl.VertexAttribPointer(static_cast<GLuint>(slot), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.EnableVertexAttribArray(static_cast<GLuint>(slot));
  };
  upload(0, buffers[0], s.positions, 3);
  upload(1, buffers[1], s.normals, 3);
  upload(2, buffers[2], s.uv, 2);
  // Stays bound for the draw call, whose null index pointer is then an offset into this buffer.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * 4), s.indices.data(),
                GL_STATIC_DRAW);

  glViewport(0, 0, s.width, s.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // clockwise on screen is the front, as in our renderer
  glClearColor(s.background.r, s.background.g, s.background.b, s.background.a);
  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT, nullptr);
    // Waits until the picture is complete. Without it the timer could stop while the threads still
    // draw, and the comparison could read an unfinished buffer.
    glFinish();
  };
  // Untimed frames take the first-use costs, such as llvmpipe compiling the shaders, and leave the
  // picture to compare.
  frame();
  frame();
  std::size_t off = 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // Pixels are paired by index, so both pictures need the same row order; OSMesa's default is
    // bottom row first.
    const Color32 a = buffer[i], b = s.ours[i];
    // The largest of the three colour differences decides, and alpha is left out. Red 100 against
    // 108 still matches; 100 against 109 counts as different.
    int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    off += d > 8;
  }
  out.differing = static_cast<double>(off) / static_cast<double>(buffer.size());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  OSMesaDestroyContext(ctx);
  return out;
}

MesaResult InChild(const SceneCopy& scene, int threads, int frames) {
  MesaResult result;
  int fds[2];
  // The pipe must exist before the fork so that both processes hold its ends.
  if (pipe(fds) != 0) {
    std::snprintf(result.error, sizeof result.error, "no pipe");
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The child works on its own copy of the scene's memory from the moment of the fork, so
    // nothing needs sending to it; only the result travels back.
    MesaResult r = DrawWithMesa(scene, threads, frames);
    ssize_t written = write(fds[1], &r, sizeof r);
    // _exit skips the exit handlers and output buffers inherited from the parent, which could
    // otherwise print the benchmark's pending text twice.
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  // While the parent kept its own write end open, read would never see the end of the pipe if the
  // child died without writing.
  close(fds[1]);
  // A failed fork gives pid -1, which skips the read and ends in the error below.
  ssize_t got = pid > 0 ? read(fds[0], &result, sizeof result) : -1;
  close(fds[0]);
  // Collects the finished child so that no zombie is left for each run.
  if (pid > 0) waitpid(pid, nullptr, 0);
  // Applies only when the full struct did not arrive. An error that DrawWithMesa reported comes in
  // a full struct and is kept.
  if (got != static_cast<ssize_t>(sizeof result)) std::snprintf(result.error, sizeof result.error, "Mesa's child failed");
  return result;
}

// Filled by the one-thread run and read by later runs with more threads, so it has to last between
// calls.
std::map<std::string, double>& OneThread() {
  static std::map<std::string, double> times;
  return times;
}

void BM_SphereAgainstMesa(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Camera* cam = BuildScene();
  RenderThreads::set_threadCount(threads);
  // An untimed first frame, so that one-time setup stays out of our figure, as it does on Mesa's
  // side.
  cam->Render();
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    cam->Render();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = seconds / static_cast<double>(state.iterations());
  const SceneCopy scene = CopyScene(cam);
  // Mesa times as many frames as we did, so both averages rest on the same count.
  const MesaResult mesa = InChild(scene, threads, static_cast<int>(state.iterations()));
  World::Reset();
  if (mesa.error[0]) {
    state.SkipWithError(mesa.error);
    return;
  }
  state.counters["ours_ms"] = ours * 1000.0;
  state.counters["mesa_ms"] = mesa.seconds * 1000.0;
  state.counters["ratio"] = ours / mesa.seconds;
  state.counters["differing"] = mesa.differing;
  // The screen has 1125 x 2436 = 2,740,500 pixels, so the limit is about 27,405 of them.
  if (mesa.differing > 0.01) state.SkipWithError("the two pictures differ in more than 1% of the pixels");
  if (threads == 1) OneThread()["ours"] = ours;
  if (threads > 1 && OneThread().count("ours")) {
    state.counters["speedup"] = OneThread()["ours"] / ours;
    // With 40 ms at one thread and 8 ms at eight, the speed-up is 5 and the share per thread
    // 0.625.
    state.counters["speedup_per_thread"] = OneThread()["ours"] / ours / threads;
  }
}
// Arg(1) comes first because the run with 8 threads needs its time for the speed-up.
BENCHMARK(BM_SphereAgainstMesa)->Arg(1)->Arg(8)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
