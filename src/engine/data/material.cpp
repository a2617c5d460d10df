/*
 * Resolves named shader inputs in two steps: a value stored in the material's own maps wins, and
 * otherwise the current shader's declaration supplies a default if it has the right type. The
 * TryGet methods do that lookup silently, and GetColor, GetVector and GetFloat wrap them to log
 * unknown names. Textures differ, since a declared but unset texture reads as null. The shader is
 * fetched through its Ref at each use and may be null, so each path that needs it has a fallback.
 */
#include "engine/data/material.h"

#include "engine/core/log.h"

namespace engine {

Material::Material() : shader_(Shader::Find("Standard")) {}

Material::Material(Shader* shader) : shader_(shader) {
  if (!shader) Debug::LogError("Material: created without a shader; it draws nothing");
  else set_name(shader->name());
}

// Members are listed by hand, so a new field must be added here and, unless it belongs with the
// shader, in CopyPropertiesFromMaterial. The copied texture slots refer to the same Texture
// objects as the source.
Material::Material(const Material& other)
    : Object(other),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      vectors_(other.vectors_),
      floats_(other.floats_),
      textures_(other.textures_),
      keywords_(other.keywords_) {}

std::string Material::Describe() const {
  // An unnamed material is identified by its instance id, so log lines can still be told apart.
  std::string s = name().empty() ? "Material #" + std::to_string(GetInstanceID()) : "Material '" + name() + "'";
  if (Shader* sh = shader_.get()) s += " with shader '" + sh->name() + "'";
  return s;
}

void Material::set_shader(Shader* shader) {
  // Logged before the assignment, so Describe still names the shader being removed. The null is
  // then stored all the same.
  if (!shader) Debug::LogError(Describe() + ": shader set to none; it draws nothing");
  shader_ = shader;
}

int Material::renderQueue() const {
  // Any negative value counts as unset and 0 is a real queue: 3100 is returned as it stands, while
  // -1 asks the shader.
  if (renderQueue_ >= 0) return renderQueue_;
  Shader* s = shader_.get();
  return s ? s->RenderQueueFor(*this) : RenderQueue::Geometry;
}

RenderState Material::renderState() const {
  Shader* s = shader_.get();
  return s ? s->StateFor(*this) : RenderState();
}

// --- values ---

bool Material::TryGetVector(std::string_view name, Vector4& out) const {
  // The maps compare with std::less<>, so a string_view is looked up without building a
  // std::string. Own values are returned whatever type the shader declares for the name.
  if (auto it = vectors_.find(name); it != vectors_.end()) {
    out = it->second;
    return true;
  }
  if (Shader* s = shader_.get())
    if (const ShaderProperty* p = s->FindProperty(name))
      if (p->type == ShaderPropertyType::Color || p->type == ShaderPropertyType::Vector) {
        out = p->defaultValue;
        return true;
      }
  // out is untouched on this path, so callers may use it only after true.
  return false;
}

bool Material::TryGetFloat(std::string_view name, float& out) const {
  if (auto it = floats_.find(name); it != floats_.end()) {
    out = it->second;
    return true;
  }
  if (Shader* s = shader_.get())
    if (const ShaderProperty* p = s->FindProperty(name))
      if (p->type == ShaderPropertyType::Float) {
        // Shader defaults are held as a four-part vector, and a float property uses its x.
        out = p->defaultValue.x;
        return true;
      }
  return false;
}

bool Material::TryGetTexture(std::string_view name, Texture*& out) const {
  auto it = textures_.find(name);
  // A slot can exist without a texture, because setting only a scale or offset creates one.
  if (it == textures_.end() || !it->second.texture) return false;
  out = it->second.texture.get();
  return true;
}

Vector4 Material::GetTextureScaleOffset(std::string_view name) const {
  auto it = textures_.find(name);
  if (it == textures_.end()) return Vector4(1.0f, 1.0f, 0.0f, 0.0f);
  return Vector4(it->second.scale, it->second.offset);
}

// Colours and vectors share one map, so a later SetVector on the same name replaces this colour
// and GetVector can read it.
void Material::SetColor(std::string_view name, const Color& value) { vectors_[std::string(name)] = value.ToVector4(); }

Color Material::GetColor(std::string_view name) const {
  Vector4 v;
  if (TryGetVector(name, v)) return Color(v);
  Debug::LogError(Describe() + " has no colour property '" + std::string(name) + "'");
  return Color();
}

void Material::SetVector(std::string_view name, const Vector4& value) { vectors_[std::string(name)] = value; }

Vector4 Material::GetVector(std::string_view name) const {
  Vector4 v;
  if (TryGetVector(name, v)) return v;
  Debug::LogError(Describe() + " has no vector property '" + std::string(name) + "'");
  return Vector4(0.0f);
}

void Material::SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }

float Material::GetFloat(std::string_view name) const {
  float v = 0.0f;
  if (TryGetFloat(name, v)) return v;
  Debug::LogError(Describe() + " has no float property '" + std::string(name) + "'");
  return 0.0f;
}

void Material::SetTexture(std::string_view name, Texture* texture) {
  // operator[] creates a missing slot with scale 1 and offset 0, and an existing slot keeps its
  // own. Setting null keeps the slot, so HasProperty stays true.
  textures_[std::string(name)].texture = texture;
}

Texture* Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.texture.get();
  Shader* s = shader_.get();
  const ShaderProperty* p = s ? s->FindProperty(name) : nullptr;
  // Null is a normal answer for a texture the shader declares, so only an undeclared name or
  // another type is logged.
  if (!p || p->type != ShaderPropertyType::Texture)
    Debug::LogError(Describe() + " has no texture property '" + std::string(name) + "'");
  return nullptr;
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  textures_[std::string(name)].offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(0.0f) : it->second.offset;
}

void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  textures_[std::string(name)].scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(1.0f) : it->second.scale;
}

bool Material::HasProperty(std::string_view name) const {
  if (vectors_.find(name) != vectors_.end() || floats_.find(name) != floats_.end() ||
      textures_.find(name) != textures_.end())
    return true;
  Shader* s = shader_.get();
  return s && s->FindProperty(name) != nullptr;
}

// --- keywords ---

void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Material::DisableKeyword(std::string_view keyword) {
  // Looks up first and erases by iterator, because erasing by a string_view key needs C++23.
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

std::vector<std::string> Material::shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

void Material::set_shaderKeywords(const std::vector<std::string>& keywords) {
  keywords_.clear();
  // Empty strings are dropped and the set merges duplicates, so shaderKeywords may return fewer
  // entries, in sorted order.
  for (const std::string& k : keywords)
    if (!k.empty()) keywords_.insert(k);
}

void Material::CopyPropertiesFromMaterial(const Material* other) {
  if (!other) {
    Debug::LogError(Describe() + ": CopyPropertiesFromMaterial from no material");
    return;
  }
  if (other == this) return;
  // Each map is replaced, not merged: a name held only by this material is gone afterwards.
  vectors_ = other->vectors_;
  floats_ = other->floats_;
  textures_ = other->textures_;
  keywords_ = other->keywords_;
  renderQueue_ = other->renderQueue_;
}

void Material::Lerp(const Material* a, const Material* b, float t) {
  if (!a || !b) {
    Debug::LogError(Describe() + ": Lerp needs two materials");
    return;
  }
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  // Values 2 and 6 at t 0.25 give 3, and t 1.5 is clamped to 1 and gives 6. Names missing from a
  // or b keep whatever this material holds. Each name is read before it is written, so this
  // material may itself be a or b.
  for (const auto& [name, va] : a->vectors_)
    if (auto it = b->vectors_.find(name); it != b->vectors_.end()) vectors_[name] = va + (it->second - va) * t;
  for (const auto& [name, fa] : a->floats_)
    if (auto it = b->floats_.find(name); it != b->floats_.end()) floats_[name] = fa + (it->second - fa) * t;
}

std::vector<std::string> Material::GetPropertyNames() const {
  // One set collects the names of all three maps, so a name used as both a float and a texture is
  // listed once.
  std::set<std::string> names;
  for (const auto& [n, v] : vectors_) names.insert(n);
  for (const auto& [n, v] : floats_) names.insert(n);
  for (const auto& [n, v] : textures_) names.insert(n);
  return {names.begin(), names.end()};
}

}  // namespace engine
