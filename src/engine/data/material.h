// Material: a shader and the named values it reads (colours, vectors, floats,
// textures with their offset and scale), the keywords that pick its variants
// and the render queue. Renderers share materials; Renderer::material gives
// a renderer its own copy.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"
#include "engine/data/shader.h"
#include "engine/data/texture.h"

namespace engine {

class Material : public Object {
 public:
  static constexpr const char* kTypeName = "Material";
  const char* TypeName() const override { return kTypeName; }

  Material();
  // A missing shader logs an error; such a material draws nothing.
  explicit Material(Shader* shader);
  // Same shader, values, keywords and queue; a fresh object with the same name.
  Material(const Material& other);

  Shader* shader() const { return shader_.get(); }
  // Keeps the values already set.
  void set_shader(Shader* shader);

  // The queue set on the material, or the shader's for it when none is set (-1).
  int renderQueue() const;
  void set_renderQueue(int queue) { renderQueue_ = queue; }
  int rawRenderQueue() const { return renderQueue_; }
  // The render state the shader asks for with this material's values.
  RenderState renderState() const;

  // --- values by name ---
  // Reading a name the material never set gives the shader's default; a name
  // the shader does not know either logs an error and gives zero.
  void SetColor(std::string_view name, const Color& value);
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetTexture(std::string_view name, Texture* texture);
  Texture* GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& offset);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale);
  Vector2 GetTextureScale(std::string_view name) const;

  // Set on the material or declared by its shader.
  bool HasProperty(std::string_view name) const;
  // The value set on the material or declared by the shader; false (nothing
  // logged) when neither. For shaders reading their inputs.
  bool TryGetVector(std::string_view name, Vector4& out) const;
  bool TryGetFloat(std::string_view name, float& out) const;
  // Also false when the texture was destroyed.
  bool TryGetTexture(std::string_view name, Texture*& out) const;
  // Scale in xy and offset in zw; (1, 1, 0, 0) when never set.
  Vector4 GetTextureScaleOffset(std::string_view name) const;
  // Whether the material itself holds a value (not just the shader default).
  bool HasOwnFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }

  // "_Color", "_MainTex" and its offset and scale.
  Color color() const { return GetColor("_Color"); }
  void set_color(const Color& c) { SetColor("_Color", c); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void set_mainTextureOffset(const Vector2& v) { SetTextureOffset("_MainTex", v); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void set_mainTextureScale(const Vector2& v) { SetTextureScale("_MainTex", v); }

  // --- keywords ---
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  std::vector<std::string> shaderKeywords() const;
  void set_shaderKeywords(const std::vector<std::string>& keywords);

  // Copies every value, texture, offset, scale, keyword and the queue (not
  // the shader).
  void CopyPropertiesFromMaterial(const Material* other);
  // Colours, vectors and floats set on both a and b, interpolated by t.
  void Lerp(const Material* a, const Material* b, float t);

  // The names set on the material, sorted (for dumps and tests).
  std::vector<std::string> GetPropertyNames() const;

 private:
  std::string Describe() const;
  struct TextureSlot {
    Ref<Texture> texture;
    Vector2 scale{1.0f};
    Vector2 offset{0.0f};
  };

  Ref<Shader> shader_;
  int renderQueue_ = -1;
  std::map<std::string, Vector4, std::less<>> vectors_;  // colours and vectors
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
