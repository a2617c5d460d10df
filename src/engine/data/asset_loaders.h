// The loaders that turn a file's bytes into assets, by the file's kind,
// shared by asset bundles and the resources folder: text, JSON prefabs and
// data assets, materials (.mat.json), PNG and JPEG textures, glTF models
// (meshes, materials, textures and a prefab of the node tree) and WAV sounds.
// docs/bundles.md describes the kinds and the material format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/asset_resolver.h"

namespace engine {

class GameObject;
class Material;
class Mesh;
class Sprite;
class Texture2D;
struct GltfModel;

// What a file holds, by its name (letter case ignored): ".mat.json" a
// material, ".scene.json" a scene, other ".json" a prefab, data asset or
// text, ".png"/".jpg"/".jpeg" an image, ".glb"/".gltf" a model, ".wav" a
// sound; anything else text.
enum class AssetKind { Text, Json, Material, Scene, Image, Model, Audio };
AssetKind AssetKindOf(std::string_view path);

// The asset name of a file: its name without the folders and the extension
// (both parts of ".mat.json" and ".scene.json"), letter case kept:
// "models/Blob.glb" gives "Blob".
std::string AssetNameOf(std::string_view path);

// One file to load.
struct AssetFile {
  std::string name;    // the main asset's name
  std::string label;   // the file in messages ("testbundle/models/blob.glb")
  std::string bundle;  // the bundle that bare asset names in references point into
  AssetKind kind = AssetKind::Text;
  std::span<const std::uint8_t> bytes;
};

enum class AssetLoadMode {
  Natural,  // what the kind makes
  AsText,   // a TextAsset of the bytes, whatever the kind
};

struct AssetLoadResult {
  std::vector<Object*> assets;  // in the world's pool; the main asset first
  bool failed = false;          // the file is damaged (one error was logged)
};

// Makes the assets of one file, in the world's pool. Natural loads give:
// text: a TextAsset; JSON: a prefab template ({"root": ..}), a data asset
// ({"type": ..} of a registered type) or else a TextAsset; material: a
// Material; image: a Texture2D; model: the prefab template, then its meshes,
// materials and textures; sound: an AudioClip; scene: nothing (scenes load
// through SceneManager). A damaged file logs one error naming it and the
// problem and gives nothing.
AssetLoadResult LoadAssetFile(const AssetFile& file, AssetLoadMode mode = AssetLoadMode::Natural);

// The sprite an image asked for as a Sprite becomes: the whole texture,
// pivot in the middle, 100 pixels per unit, in the runtime pool, named like
// the texture.
Sprite* SpriteOfTexture(Texture2D* texture);

// What a query asks for: only a TextAsset (so a file is read as text
// whatever its kind); something a Sprite satisfies.
bool QueryWantsOnlyText(const AssetQuery& query);
bool QueryAcceptsSprite(const AssetQuery& query);

// The assets of a loaded glTF model, in the world's pool.
struct ModelAssets {
  GameObject* prefab = nullptr;  // a template named after the model
  std::vector<Mesh*> meshes;
  std::vector<Material*> materials;
  std::vector<Texture2D*> textures;
};
// Turns a model into assets: one Mesh per glTF mesh, one Texture2D per
// image, one Material ("Standard" shader; base colour and texture, alpha
// mode, double-sidedness) per material, and a prefab: a root object named
// `name` holding the node tree with local poses. When the component types
// "MeshFilter", "MeshRenderer" and "SkinnedMeshRenderer" are registered,
// nodes with a mesh get them (a skinned renderer for meshes with bones or
// blend shapes), holding the mesh, the sub-meshes' materials, the bones and
// the default blend-shape weights.
ModelAssets BuildModelAssets(GltfModel& model, const std::string& name);

// Makes more assets of a loaded model before its meshes are built (the
// animation library turns its animations into clips). The assets go after
// the model's own, in the world's pool.
using ModelAssetExtension = void (*)(const GltfModel& model, const std::string& name, std::vector<Object*>& assets);
void SetModelAssetExtension(ModelAssetExtension extension);

// Adds the loaders of images, models, sounds and materials to Resources
// (text, prefabs and data assets it reads itself). Called once at start-up;
// calling again is harmless.
void RegisterAssetLoaders();

}  // namespace engine
