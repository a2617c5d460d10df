/*
 * Turns the bytes of one asset file into engine objects. AssetKindOf derives a kind from the file
 * name's ending, and LoadAssetFile sends the file to the loader for that kind, which appends to
 * the result's assets or sets its failed flag. The result carries plain pointers, because World
 * has taken ownership of what the loaders adopt. A model is parsed first and then built as
 * textures, materials, meshes and the node tree, in that order, since each step looks up earlier
 * ones by index. LoadResourceFile runs the same path for Resources, but keeps one asset that fits
 * the query, destroys what that asset doesn't need and hands ownership back. Resources uses it
 * only after RegisterAssetLoaders has run.
 */
#include "engine/data/asset_loaders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/audio_clip.h"
#include "engine/data/data_asset.h"
#include "engine/data/gltf_loader.h"
#include "engine/data/json_io.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/resources.h"
#include "engine/data/scene_file.h"
#include "engine/data/shader.h"
#include "engine/data/sprite.h"
#include "engine/data/text_asset.h"
#include "engine/data/texture2d.h"
#include "engine/data/type_registry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Folds ASCII letters only; other bytes, such as those of UTF-8 sequences, pass unchanged. The
// length never changes, which AssetNameOf needs: it tests the ending on the lowered copy but cuts
// the original.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The size test must come first: with a longer ending the subtraction would wrap around and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Splits at forward slashes only. The result is a view into the caller's text, so it must not
// outlive it.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// JSON has no comments, so object keys starting with "//" serve as notes and the readers below
// skip them.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

// Copies the bytes, so the text asset doesn't depend on the file's buffer afterwards.
std::unique_ptr<TextAsset> MakeText(const AssetFile& file) {
  return std::make_unique<TextAsset>(file.name, std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()));
}

// Ownership passes to World here; the returned pointer only refers to the object.
Object* Adopt(std::unique_ptr<Object> object) { return World::Get().AdoptAsset(std::move(object)); }

// ------------------------------------------------------------------ JSON

void LoadJson(const AssetFile& file, AssetLoadResult& out) {
  // The document's shape decides what it becomes. A "root" key is tested first, so a document with
  // both "root" and "type" is a prefab. Malformed JSON fails the load; it does not become a text
  // asset.
  Json doc;
  if (!ParseJson(file.bytes, file.label, &doc)) {
    out.failed = true;
    return;
  }
  if (doc.is_object() && doc.contains("root")) {
    GameObject* prefab = SceneFile::LoadParsedPrefab(doc, file.label, file.bundle);
    if (!prefab) {
      out.failed = true;
      return;
    }
    out.assets.push_back(prefab);
    return;
  }
  // A "type" that is unregistered, or registered as something other than a data asset, is no
  // error: the document falls through to plain text. Once the type is a data asset, though, a
  // failed load fails the file.
  if (doc.is_object() && doc.contains("type") && doc["type"].is_string()) {
    const RegisteredType* entry = TypeRegistry::Find(doc["type"].get<std::string>());
    if (entry && entry->category == TypeCategory::DataAsset) {
      std::unique_ptr<DataAsset> asset = DataAsset::Load(file.bytes, file.label, file.bundle);
      if (!asset) {
        out.failed = true;
        return;
      }
      out.assets.push_back(Adopt(std::move(asset)));
      return;
    }
  }
  out.assets.push_back(Adopt(MakeText(file)));
}

// -------------------------------------------------------------- materials

void ReadMaterialTexture(const Json& value, const std::string& property, Material& material, ReadContext& ctx) {
  // Two forms are accepted: a bare texture reference, or an object that wraps the reference in
  // "texture" beside "scale" and "offset". An object without a "texture" key is itself read as the
  // reference, which is how {"bundle": .., "name": ..} gets through.
  const std::string where = "texture '" + property + "'";
  const Json* ref = &value;
  if (value.is_object() && value.contains("texture")) {
    ref = &value["texture"];
    for (const auto& [key, v] : value.items()) {
      if (key == "texture" || IsComment(key)) continue;
      Vector2 xy;
      if (key == "scale") {
        if (ReadValue(v, *TypeOf<Vector2>(), &xy, ctx, where + ", scale")) material.SetTextureScale(property, xy);
      } else if (key == "offset") {
        if (ReadValue(v, *TypeOf<Vector2>(), &xy, ctx, where + ", offset")) material.SetTextureOffset(property, xy);
      } else {
        ctx.Warning(where, "unknown key '" + key + "' (expected texture, scale, offset)");
      }
    }
  }
  // JSON null sets the property to no texture, while a reference that can't be read leaves the
  // property as it was. Scale and offset were applied above, so they hold in either case.
  Ref<Texture> texture;
  if (ref->is_null() || ReadValue(*ref, *TypeOf<Ref<Texture>>(), &texture, ctx, where))
    material.SetTexture(property, texture.get());
}

// Reads one group of a material file, such as "colors", and passes each value to `set`. Values are
// independent: one that can't be read is skipped and the rest still apply.
template <class T, class Set>
void ReadMaterialValues(const Json& group, const char* groupName, ReadContext& ctx, Set set) {
  if (!group.is_object()) {
    ctx.Error(groupName, "expected an object of property names and values");
    return;
  }
  for (const auto& [key, v] : group.items()) {
    if (IsComment(key)) continue;
    T value{};
    if (ReadValue(v, *TypeOf<T>(), &value, ctx, std::string(groupName) + " '" + key + "'")) set(key, value);
  }
}

// Only malformed JSON or a document that isn't an object fails the load. Bad values inside it are
// reported through the context and skipped, and the material is still delivered with whatever
// could be read.
void LoadMaterial(const AssetFile& file, AssetLoadResult& out) {
  Json doc;
  if (!ParseJson(file.bytes, file.label, &doc)) {
    out.failed = true;
    return;
  }
  if (!doc.is_object()) {
    Debug::LogError(file.label + ": a material file is an object {\"shader\": .., \"colors\": .., ...}");
    out.failed = true;
    return;
  }
  ReadContext ctx(file.label, file.bundle);
  auto material = std::make_unique<Material>();
  // The file's name is the default; it is set before the loop so that a "name" key can replace it.
  material->set_name(file.name);
  for (const auto& [key, v] : doc.items()) {
    if (IsComment(key)) continue;
    if (key == "shader") {
      if (!v.is_string()) {
        ctx.Error("shader", "expected the shader's name; the material keeps 'Standard'");
      } else if (Shader* shader = Shader::TryFind(v.get<std::string>())) {
        material->set_shader(shader);
      } else {
        ctx.Error("shader", "no shader named '" + v.get<std::string>() + "'; the material keeps 'Standard'");
      }
    } else if (key == "name") {
      if (v.is_string()) material->set_name(v.get<std::string>());
      else ctx.Error("name", "expected a string");
    } else if (key == "renderQueue") {
      int queue = -1;
      if (ReadValue(v, *TypeOf<int>(), &queue, ctx, "renderQueue")) material->set_renderQueue(queue);
    } else if (key == "colors") {
      ReadMaterialValues<Color>(v, "colors", ctx, [&](const std::string& n, const Color& c) { material->SetColor(n, c); });
    } else if (key == "vectors") {
      ReadMaterialValues<Vector4>(v, "vectors", ctx,
                                  [&](const std::string& n, const Vector4& x) { material->SetVector(n, x); });
    } else if (key == "floats") {
      ReadMaterialValues<float>(v, "floats", ctx, [&](const std::string& n, float f) { material->SetFloat(n, f); });
    } else if (key == "textures") {
      // Textures don't go through ReadMaterialValues, because an entry may carry a scale and an
      // offset besides its value.
      if (!v.is_object()) {
        ctx.Error("textures", "expected an object of property names and textures");
        continue;
      }
      for (const auto& [property, t] : v.items())
        if (!IsComment(property)) ReadMaterialTexture(t, property, *material, ctx);
    } else if (key == "keywords") {
      std::vector<std::string> keywords;
      if (ReadValue(v, *TypeOf<std::vector<std::string>>(), &keywords, ctx, "keywords"))
        for (const std::string& k : keywords) material->EnableKeyword(k);
    } else {
      ctx.Warning(key, "unknown key (expected shader, name, renderQueue, colors, vectors, floats, textures, keywords)");
    }
  }
  out.assets.push_back(Adopt(std::move(material)));
}

// ----------------------------------------------------------------- images

void LoadImageFile(const AssetFile& file, AssetLoadResult& out) {
  auto texture = std::make_unique<Texture2D>(1, 1);
  // Named after the file while decoding, so that errors name it.
  texture->set_name(file.label);
  // On failure the texture is still owned here and dies with the unique_ptr; World never sees it.
  if (!texture->LoadImage(file.bytes)) {
    out.failed = true;
    return;
  }
  texture->set_name(file.name);
  out.assets.push_back(Adopt(std::move(texture)));
}

// ----------------------------------------------------------------- models

// A serialized field of a registered component, by name and kind.
void* FieldSlot(Component* component, const RegisteredType& type, const char* field, FieldKind kind,
                const TypeInfo** info) {
  // Fields are reached by name through the type registry, as the renderer classes aren't included
  // here. Find gets the owner's address and may change it, so the owner is tested again
  // afterwards. The kind test keeps the setters below from writing through a slot of another kind;
  // on a null return `info` is left untouched.
  void* owner = type.fieldsOwner(component);
  const FieldInfo* f = type.fields->Find(field, &owner);
  if (!f || !owner || f->type->kind != kind) return nullptr;
  *info = f->type;
  return f->Get(owner);
}

// A null value clears the field. A missing field, or an object the field's type doesn't accept,
// leaves the component unchanged without a message.
void SetRefField(Component* c, const RegisteredType& type, const char* field, Object* value) {
  const TypeInfo* info = nullptr;
  void* slot = FieldSlot(c, type, field, FieldKind::Ref, &info);
  if (slot && (!value || info->accepts(value))) info->setRef(slot, value);
}

// The list always gets as many elements as `values`, with null in place of an object that isn't
// accepted. Dropping such entries would shift the later ones, and position matters: material i
// belongs to sub-mesh i, bone i to joint i.
void SetRefListField(Component* c, const RegisteredType& type, const char* field, const std::vector<Object*>& values) {
  const TypeInfo* info = nullptr;
  void* slot = FieldSlot(c, type, field, FieldKind::List, &info);
  if (!slot) return;
  const TypeInfo* element = info->element();
  if (element->kind != FieldKind::Ref) return;
  info->resize(slot, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    element->setRef(info->at(slot, i), values[i] && element->accepts(values[i]) ? values[i] : nullptr);
}

// Replaces the whole list; a list whose elements aren't floats is left alone.
void SetFloatListField(Component* c, const RegisteredType& type, const char* field, const std::vector<float>& values) {
  const TypeInfo* info = nullptr;
  void* slot = FieldSlot(c, type, field, FieldKind::List, &info);
  if (!slot) return;
  const TypeInfo* element = info->element();
  if (element->kind != FieldKind::Float) return;
  info->resize(slot, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) element->setFloat(info->at(slot, i), values[i]);
}

// Null also when the name is registered under another category. BuildModelAssets then leaves the
// component out.
const RegisteredType* ComponentType(const char* name) {
  const RegisteredType* t = TypeRegistry::Find(name);
  return t && t->category == TypeCategory::Component ? t : nullptr;
}

// Unnamed parts get a name from the model, the kind and the index: an unnamed third image of
// "blob" becomes "blob_texture2".
std::string OrIndexed(const std::string& given, const std::string& model, const char* kind, std::size_t index) {
  if (!given.empty()) return given;
  return model + "_" + kind + std::to_string(index);
}

ModelAssetExtension g_modelExtension = nullptr;

void LoadModel(const AssetFile& file, AssetLoadResult& out) {
  GltfModel model;
  if (!LoadGltf(file.bytes, file.label, model)) {
    out.failed = true;
    return;
  }
  std::vector<Object*> extra;
  // The extension has to run before BuildModelAssets, which moves the mesh data out of the model.
  if (g_modelExtension) g_modelExtension(model, file.name, extra);
  ModelAssets assets = BuildModelAssets(model, file.name);
  // The prefab goes first because LoadResourceFile takes the first asset its query accepts; the
  // extension's objects come last.
  out.assets.push_back(assets.prefab);
  for (Mesh* m : assets.meshes) out.assets.push_back(m);
  for (Material* m : assets.materials) out.assets.push_back(m);
  for (Texture2D* t : assets.textures) out.assets.push_back(t);
  for (Object* o : extra) out.assets.push_back(o);
}

// ------------------------------------------------------------------ probes

const Sprite& SpriteProbe() {
  // A blank sprite that exists only to be shown to AssetQuery::Accepts, which tells whether a
  // sprite would do before one is made.
  static const Sprite probe;
  return probe;
}

// ------------------------------------------------------- Resources loaders

std::unique_ptr<Object> LoadResourceFile(const ResourceFile& rf, const AssetQuery& query) {
  const AssetKind kind = AssetKindOf(rf.file);
  // Text, prefabs and data assets are read by Resources itself.
  if (kind == AssetKind::Text || kind == AssetKind::Json || kind == AssetKind::Scene) return nullptr;
  // The relative path only serves the label in messages: with the folder "res",
  // "res/models/blob.glb" is reported as "Resources/models/blob.glb". A file outside the folder,
  // or one with no relative path to it, is shown with its full path.
  std::string relative = fs::path(rf.file).lexically_relative(Resources::folder()).generic_string();
  if (relative.empty() || relative.starts_with("..")) relative = rf.file;
  AssetFile file{AssetNameOf(rf.file), "Resources/" + relative, "", kind, rf.bytes};
  AssetLoadResult loaded = LoadAssetFile(file);
  Object* chosen = nullptr;
  for (Object* o : loaded.assets)
    if (query.Accepts(o)) {
      chosen = o;
      break;
    }
  // Reached for an image whose texture the query refused, so a query that accepts both gets the
  // texture. The cast holds because LoadImageFile adds nothing but a Texture2D.
  if (!chosen && kind == AssetKind::Image && !loaded.assets.empty() && query.Accepts(&SpriteProbe()))
    chosen = SpriteOfTexture(static_cast<Texture2D*>(loaded.assets.front()));
  // Keep what the chosen asset refers to: a sprite's or a material's
  // textures, or everything of a model prefab.
  const bool keepAll = chosen && dynamic_cast<GameObject*>(chosen);
  const bool keepTextures = chosen && (dynamic_cast<Material*>(chosen) || dynamic_cast<Sprite*>(chosen));
  // Everything not kept is destroyed, or it would stay in World with nobody using it. Asking for
  // one mesh of a model thus destroys its prefab, materials, textures and other meshes; with
  // nothing chosen, all of the assets go.
  for (Object* o : loaded.assets) {
    if (o == chosen || keepAll || (keepTextures && dynamic_cast<Texture2D*>(o))) continue;
    Object::DestroyImmediate(o);
  }
  if (!chosen) return nullptr;
  // Ownership of the chosen asset leaves World for the caller. The textures or model parts kept
  // for it stay in World.
  return World::Get().ReleaseAsset(chosen);
}

}  // namespace

// The compound endings must be tested before ".json", or "red.mat.json" would count as plain JSON.
// Only the file name matters, not the folder, and an unknown ending means text.
AssetKind AssetKindOf(std::string_view path) {
  const std::string lower = Lower(FileNameOf(path));
  if (EndsWith(lower, ".mat.json")) return AssetKind::Material;
  if (EndsWith(lower, ".scene.json")) return AssetKind::Scene;
  if (EndsWith(lower, ".json")) return AssetKind::Json;
  if (EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) return AssetKind::Image;
  if (EndsWith(lower, ".glb") || EndsWith(lower, ".gltf")) return AssetKind::Model;
  if (EndsWith(lower, ".wav")) return AssetKind::Audio;
  return AssetKind::Text;
}

// Removes the folder and the extension but keeps the letter case: "mats/Red.mat.json" gives "Red"
// and "Blob.v2.glb" gives "Blob.v2". A name is never cut to nothing: ".hidden" stays whole, and a
// file called just ".mat.json" loses only its last part and gives ".mat".
std::string AssetNameOf(std::string_view path) {
  std::string_view file = FileNameOf(path);
  const std::string lower = Lower(file);
  for (std::string_view compound : {".mat.json", ".scene.json"})
    if (EndsWith(lower, compound) && lower.size() > compound.size()) return std::string(file.substr(0, file.size() - compound.size()));
  const std::size_t dot = file.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(file);
  return std::string(file.substr(0, dot));
}

// AsText ignores the kind, so even a model or malformed JSON can be had as text. In the other case
// the kind picks the loader.
AssetLoadResult LoadAssetFile(const AssetFile& file, AssetLoadMode mode) {
  AssetLoadResult out;
  if (mode == AssetLoadMode::AsText) {
    out.assets.push_back(Adopt(MakeText(file)));
    return out;
  }
  switch (file.kind) {
    case AssetKind::Text:
      out.assets.push_back(Adopt(MakeText(file)));
      break;
    case AssetKind::Json:
      LoadJson(file, out);
      break;
    case AssetKind::Material:
      LoadMaterial(file, out);
      break;
    // A scene yields no assets and isn't marked as failed, so an empty result alone doesn't mean
    // an error.
    case AssetKind::Scene:
      break;
    case AssetKind::Image:
      LoadImageFile(file, out);
      break;
    case AssetKind::Model:
      LoadModel(file, out);
      break;
    case AssetKind::Audio:
      if (std::unique_ptr<AudioClip> clip = AudioClip::FromWav(file.bytes, file.name, file.label))
        out.assets.push_back(Adopt(std::move(clip)));
      else
        out.failed = true;
      break;
  }
  return out;
}

// The sprite covers the whole texture with its pivot in the middle: a 256x128 texture gives the
// rectangle (0, 0, 256, 128).
Sprite* SpriteOfTexture(Texture2D* texture) {
  if (!texture) return nullptr;
  Sprite* sprite = Sprite::Create(texture, Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                                static_cast<float>(texture->height())),
                                  Vector2(0.5f, 0.5f));
  if (sprite) sprite->set_name(texture->name());
  return sprite;
}

// There is a single slot: a later call replaces the earlier extension, null switches it off, and
// only models loaded afterwards are affected.
void SetModelAssetExtension(ModelAssetExtension extension) { g_modelExtension = extension; }

// Uses the model up: its mesh data is moved out, so build from a given model once. The first three
// loops add exactly one asset per model entry, even for a bad image, so that the file's indices
// can be used directly on the output lists.
ModelAssets BuildModelAssets(GltfModel& model, const std::string& name) {
  ModelAssets out;
  World& world = World::Get();

  for (std::size_t i = 0; i < model.images.size(); ++i) {
    const ImageData& image = model.images[i].image;
    // An image without pixels becomes a 1x1 texture, as a size of zero is raised to one.
    auto texture = std::make_unique<Texture2D>(std::max(image.width, 1), std::max(image.height, 1));
    texture->set_name(OrIndexed(model.images[i].name, name, "texture", i));
    std::span<Color32> texels = texture->GetRawPixels();
    // Four bytes per texel must match exactly: a 4x4 image needs 64 bytes. For an empty image the
    // texture has 4 bytes against 0, so the copy is skipped.
    if (texels.size() * 4 == image.rgba.size()) std::memcpy(texels.data(), image.rgba.data(), image.rgba.size());
    texture->Apply();
    out.textures.push_back(static_cast<Texture2D*>(world.AdoptAsset(std::move(texture))));
  }

  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    const GltfMaterial& gm = model.materials[i];
    auto material = std::make_unique<Material>();
    material->set_name(OrIndexed(gm.name, name, "material", i));
    material->set_color(Color(gm.baseColorFactor.r, gm.baseColorFactor.g, gm.baseColorFactor.b, gm.baseColorFactor.a));
    // A negative index means no texture; one past the end is ignored and the material keeps just
    // its colour.
    if (gm.baseColorTexture >= 0 && static_cast<std::size_t>(gm.baseColorTexture) < out.textures.size())
      material->set_mainTexture(out.textures[static_cast<std::size_t>(gm.baseColorTexture)]);
    if (gm.alphaMode == GltfAlphaMode::Mask) {
      material->EnableKeyword("_ALPHATEST_ON");
      material->SetFloat("_Cutoff", gm.alphaCutoff);
    } else if (gm.alphaMode == GltfAlphaMode::Blend) {
      material->EnableKeyword("_ALPHABLEND_ON");
    }
    if (gm.doubleSided) material->SetFloat("_Cull", 0.0f);
    out.materials.push_back(static_cast<Material*>(world.AdoptAsset(std::move(material))));
  }
  Material* fallback = nullptr;  // for sub-meshes without a material, made when needed

  for (std::size_t i = 0; i < model.meshes.size(); ++i) {
    // The name lives inside the data that the next line moves away, so it has to be taken first.
    std::string meshName = OrIndexed(model.meshes[i].data.name, name, "mesh", i);
    auto mesh = std::make_unique<Mesh>(std::move(model.meshes[i].data));
    mesh->set_name(std::move(meshName));
    out.meshes.push_back(static_cast<Mesh*>(world.AdoptAsset(std::move(mesh))));
  }

  // The node tree under a root named after the model, walked without recursion.
  out.prefab = GameObject::CreateTemplate(name);
  // Maps a node index to its object. Nodes that can't be reached from a root stay null, and later
  // lookups must test for that.
  std::vector<GameObject*> objects(model.nodes.size(), nullptr);
  std::vector<std::pair<int, Transform*>> pending;
  // The stack is popped from the back, so pushing in reverse keeps the file's order: roots 0 and 3
  // are pushed as 3, 0 and visited as 0, 3. Children are pushed the same way below.
  for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) pending.emplace_back(*it, out.prefab->transform());
  while (!pending.empty()) {
    auto [index, parent] = pending.back();
    pending.pop_back();
    // A node that already has an object is skipped, so one listed under two parents is placed once
    // and a cycle can't keep the loop running.
    if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size() || objects[static_cast<std::size_t>(index)])
      continue;
    const GltfNode& node = model.nodes[static_cast<std::size_t>(index)];
    GameObject* go = GameObject::CreateTemplate(node.name.empty() ? "Node " + std::to_string(index) : node.name);
    go->transform()->SetParent(parent, false);
    go->transform()->set_localPosition(node.translation);
    go->transform()->set_localRotation(node.rotation);
    go->transform()->set_localScale(node.scale);
    objects[static_cast<std::size_t>(index)] = go;
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) pending.emplace_back(*c, go->transform());
  }

  const RegisteredType* filterType = ComponentType("MeshFilter");
  const RegisteredType* rendererType = ComponentType("MeshRenderer");
  const RegisteredType* skinnedType = ComponentType("SkinnedMeshRenderer");
  // Components are added in a second pass because a skin's joints may be any nodes, and their
  // objects must exist before bones can refer to them.
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const GltfNode& node = model.nodes[n];
    GameObject* go = objects[n];
    if (!go || node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= out.meshes.size()) continue;
    const GltfMesh& gm = model.meshes[static_cast<std::size_t>(node.mesh)];
    Mesh* mesh = out.meshes[static_cast<std::size_t>(node.mesh)];
    std::vector<Object*> materials;
    for (int m : gm.subMeshMaterials) {
      if (m >= 0 && static_cast<std::size_t>(m) < out.materials.size()) {
        materials.push_back(out.materials[static_cast<std::size_t>(m)]);
        continue;
      }
      // One default material is shared by all sub-meshes that lack one. It is appended after the
      // model's own, so their indices stay valid.
      if (!fallback) {
        auto material = std::make_unique<Material>();
        material->set_name(name + "_default");
        fallback = static_cast<Material*>(world.AdoptAsset(std::move(material)));
        out.materials.push_back(fallback);
      }
      materials.push_back(fallback);
    }
    // A skin given on the node wins over the one stored with the mesh.
    const int skin = node.skin >= 0 ? node.skin : gm.skin;
    // Bone weights call for the skinned renderer only together with a skin, while blend shapes
    // call for it on their own, then without bones. If that component type isn't registered, the
    // mesh falls back to the plain filter and renderer.
    const bool skinned = (!mesh->data().boneWeights.empty() && skin >= 0) || !mesh->data().blendShapes.empty();
    if (skinned && skinnedType) {
      std::unique_ptr<Component> renderer = skinnedType->CreateComponent();
      SetRefField(renderer.get(), *skinnedType, "sharedMesh", mesh);
      SetRefListField(renderer.get(), *skinnedType, "materials", materials);
      if (skin >= 0 && static_cast<std::size_t>(skin) < model.skins.size()) {
        const GltfSkin& s = model.skins[static_cast<std::size_t>(skin)];
        std::vector<Object*> bones;
        for (int j : s.joints) {
          // A joint without an object still adds a null, so that bone i stays joint i of the skin.
          GameObject* bone = j >= 0 && static_cast<std::size_t>(j) < objects.size() ? objects[static_cast<std::size_t>(j)] : nullptr;
          bones.push_back(bone ? bone->transform() : nullptr);
        }
        SetRefListField(renderer.get(), *skinnedType, "bones", bones);
        // The skin's skeleton node is the root bone if it has an object; otherwise the first joint
        // is. With no skeleton and joints 4 and 5, node 4 becomes the root.
        Object* root = nullptr;
        if (s.skeleton >= 0 && static_cast<std::size_t>(s.skeleton) < objects.size() && objects[static_cast<std::size_t>(s.skeleton)])
          root = objects[static_cast<std::size_t>(s.skeleton)]->transform();
        else if (!bones.empty())
          root = bones.front();
        SetRefField(renderer.get(), *skinnedType, "rootBone", root);
      }
      if (!gm.blendShapeWeights.empty())
        SetFloatListField(renderer.get(), *skinnedType, "blendShapeWeights", gm.blendShapeWeights);
      // The fields are filled in first, since the move leaves `renderer` empty.
      go->AddComponent(std::move(renderer));
    } else if (filterType && rendererType) {
      std::unique_ptr<Component> filter = filterType->CreateComponent();
      SetRefField(filter.get(), *filterType, "sharedMesh", mesh);
      go->AddComponent(std::move(filter));
      std::unique_ptr<Component> renderer = rendererType->CreateComponent();
      SetRefListField(renderer.get(), *rendererType, "materials", materials);
      go->AddComponent(std::move(renderer));
    }
  }
  return out;
}

// One function serves every extension, because it works out the kind again from the file name.
void RegisterAssetLoaders() {
  Resources::AddLoader("engine.images", {".png", ".jpg", ".jpeg"}, LoadResourceFile);
  Resources::AddLoader("engine.models", {".glb", ".gltf"}, LoadResourceFile);
  Resources::AddLoader("engine.sounds", {".wav"}, LoadResourceFile);
  // Materials are ".mat.json" files; other JSON goes on to Resources' own reading.
  Resources::AddLoader("engine.materials", {".json"}, LoadResourceFile);
}

// The type must be TextAsset exactly: a query for a base class, or one without a type, gives
// false.
bool QueryWantsOnlyText(const AssetQuery& query) { return query.type && *query.type == typeid(TextAsset); }
// Tells whether a sprite would satisfy the query without creating one; SpriteOfTexture can then
// make it from the image's texture.
bool QueryAcceptsSprite(const AssetQuery& query) { return query.Accepts(&SpriteProbe()); }

}  // namespace engine
