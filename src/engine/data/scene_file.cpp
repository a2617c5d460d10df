/*
 * Builds object trees from scene and prefab JSON and writes trees back as JSON. Builder walks the
 * entries top down, makes each object as a template and notes references by id as pending;
 * ResolvePending has to run after the last entry, since an id may belong to an object further
 * down. A scene's roots are then handed to the world together, while a prefab's root is returned
 * as a template. Resolving a prefab instance can lead back into this code for another file, which
 * a per-thread counter bounds. Writer works in two walks, because ids are given out while
 * references are being written.
 */
#include "engine/data/scene_file.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/type_registry.h"

namespace engine {
namespace {

// Roots have depth 0, so an entry at depth 256 is still built and one at 257 is left out. This
// also bounds the recursion of BuildObject.
constexpr int kMaxTreeDepth = 256;   // children inside children
// The scene file being loaded counts as well: a scene leaves room for 15 prefab files inside one
// another, and the next is refused.
constexpr int kMaxPrefabNesting = 16;  // prefab instances inside prefab files

// Prefab files being read on this thread, for the nesting guard.
thread_local int tPrefabNesting = 0;
// Set once the nesting error is logged, so that the instances around the refused one don't each
// report a missing prefab.
thread_local bool tNestingReported = false;

// A key that starts with "//" is a note for human readers and draws no warning.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

std::string Quoted(std::string_view s) {
  std::string out = "'";
  out += s;
  out += "'";
  return out;
}

// The path of an object for messages ("Root/Arm/Hand"), kept short: long
// names are cut and a long path keeps only its end.
std::string ChildPath(const std::string& parentPath, std::string_view name) {
  constexpr std::size_t kMaxName = 64, kMaxPath = 256;
  std::string shortName(name.substr(0, kMaxName));
  if (name.size() > kMaxName) shortName += "...";
  if (parentPath.empty()) return shortName;
  std::string path = parentPath + "/" + shortName;
  // A path of 300 characters becomes ".../" and its last 256, because the end names the object at
  // fault.
  if (path.size() > kMaxPath) path = ".../" + path.substr(path.size() - kMaxPath);
  return path;
}

// Numbers and strings share one key space: 7 and "7" are the same id. Fractions and the empty
// string are refused.
bool IdKey(const Json& j, std::string* key) {
  if (j.is_string() && !j.get_ref<const std::string&>().empty()) {
    *key = j.get<std::string>();
    return true;
  }
  if (j.is_number_integer()) {
    *key = std::to_string(j.get<long long>());
    return true;
  }
  return false;
}

// Builds the objects of one file. Ids belong to the builder, so a nested prefab file, which has a
// builder of its own, can't clash with or refer to the ids of the file around it.
class Builder {
 public:
  Builder(const std::string& file, const std::string& bundle) : ctx_(file, bundle) { ctx_.allowIds = true; }
  ~Builder() {
    // Root instances have been moved out of the holder by now, so nothing that was built goes with
    // it.
    if (holder_) Object::DestroyImmediate(holder_);
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  ReadContext& ctx() { return ctx_; }

  // One object entry (and its subtree) under `parent` (null for a root).
  GameObject* BuildObject(const Json& j, Transform* parent, const std::string& parentPath, int depth) {
    // A null result means this entry is left out; the entries beside it are still built.
    if (!j.is_object()) {
      ctx_.Error(parentPath.empty() ? "objects" : "object " + Quoted(parentPath),
                 std::string("an object entry must be a JSON object; it is left out"));
      return nullptr;
    }
    if (depth > kMaxTreeDepth) {
      ctx_.Error("object " + Quoted(parentPath), "objects nested too deeply; the rest of this branch is left out");
      return nullptr;
    }
    std::string name = "GameObject";
    if (auto n = j.find("name"); n != j.end()) {
      if (n->is_string())
        name = n->get<std::string>();
      else
        ctx_.Error("object " + Quoted(ChildPath(parentPath, name)),
                   "\"name\" must be a string");
    }
    // Instances branch off before an object is created, since theirs is a copy of the prefab.
    if (j.contains("prefab")) return BuildInstance(j, parent, parentPath, depth);

    std::string path = ChildPath(parentPath, name);
    std::string where = "object " + Quoted(path);
    GameObject* go = GameObject::CreateTemplate(name);
    // Joined to the parent before the pose is set; ApplyPose writes local values, so the file's
    // pose is relative to the parent.
    if (parent) go->transform()->SetParent(parent, false);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (!IsObjectKey(key) && key != "components" && key != "children" && !IsComment(key))
        ctx_.Warning(where, "unknown key " + Quoted(key) + " ignored");
    }
    ApplyObjectProperties(j, go, where, /*buildContents=*/true);
    // Children come after the components, because a component may replace the transform they are
    // to hang from.
    BuildChildren(j, go, path, depth);
    return go;
  }

  // Fills the references that were noted while reading. Each slot is set to a matching object or
  // to null, so one bad id costs one reference and not the load.
  void ResolvePending() {
    for (const ReadContext::PendingRef& p : ctx_.pending) {
      auto it = ids_.find(p.id);
      if (it == ids_.end() || !it->second) {
        p.type->setRef(p.slot, nullptr);
        ctx_.Error(p.where, "dangling id " + Quoted(p.id) + "; the reference is left empty");
        continue;
      }
      Object* target = it->second;
      Object* pick = nullptr;
      // The id's object is used directly if it fits. A component field given an object takes that
      // object's first live component that fits, and an object field given a component takes the
      // object it sits on. Writer counts on the first rule's fallback for plain transforms, which
      // it writes as their object's id.
      if (p.type->accepts(target)) {
        pick = target;
      } else if (auto* go = dynamic_cast<GameObject*>(target); go && p.type->refToComponent) {
        for (const auto& c : go->components())
          if (!c->destroyed() && p.type->accepts(c.get())) {
            pick = c.get();
            break;
          }
      } else if (auto* c = dynamic_cast<Component*>(target); c && p.type->refToGameObject) {
        pick = c->gameObject();
      }
      if (!pick) {
        p.type->setRef(p.slot, nullptr);
        ctx_.Error(p.where, "id " + Quoted(p.id) + " is a " + target->TypeName() + " '" + target->name() +
                                "' with no " + p.type->name + "; the reference is left empty");
        continue;
      }
      p.type->setRef(p.slot, pick);
    }
    // Emptied so that another call would not write the same slots again.
    ctx_.pending.clear();
  }

 private:
  // Keys shared by plain entries, instances and overrides. A key newly read in
  // ApplyObjectProperties must be added here too, or it is applied and still reported as unknown.
  static bool IsObjectKey(const std::string& key) {
    return key == "id" || key == "name" || key == "active" || key == "layer" || key == "tag" || key == "hideFlags" ||
           key == "position" ||
           key == "rotation" || key == "scale";
  }

  // A template parent for copies that have no parent in the file, made when the first one needs
  // it.
  GameObject* Holder() {
    if (!holder_) holder_ = GameObject::CreateTemplate("(loading)");
    return holder_;
  }

  void RegisterId(const Json& j, Object* object, const std::string& where) {
    std::string key;
    if (!IdKey(j, &key)) {
      ctx_.Error(where, "\"id\" must be a number or a non-empty string");
      return;
    }
    // emplace keeps the first owner, so references to a repeated id go to the object read first.
    auto [it, fresh] = ids_.emplace(key, object);
    if (!fresh) ctx_.Error(where, "id " + Quoted(key) + " is used twice; this one is ignored");
  }

  // name, active, layer, tag, pose, id, then components and children.
  void ApplyObjectProperties(const Json& j, GameObject* go, const std::string& where, bool buildContents) {
    // A missing or wrong value leaves the property as it is: the default on a new object, the
    // prefab's value on an instance. The name is not handled here; the callers set it.
    if (auto it = j.find("id"); it != j.end()) RegisterId(*it, go, where);
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean())
        go->SetActive(it->get<bool>());
      else
        ctx_.Error(where, "\"active\" must be true or false");
    }
    if (auto it = j.find("layer"); it != j.end()) {
      // The type test has to come first, because reading a number out of another kind of JSON
      // value throws.
      if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 31)
        go->set_layer(static_cast<int>(it->get<long long>()));
      else
        ctx_.Error(where, "\"layer\" must be a whole number from 0 to 31");
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string())
        go->set_tag(it->get<std::string>());
      else
        ctx_.Error(where, "\"tag\" must be a string");
    }
    if (auto it = j.find("hideFlags"); it != j.end()) {
      // 63 is the six lowest bits set (1+2+4+8+16+32), so a larger number would carry a bit beyond
      // these.
      if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 63)
        go->set_hideFlags(static_cast<HideFlags>(it->get<long long>()));
      else
        ctx_.Error(where, "\"hideFlags\" must be a whole number from 0 to 63");
    }
    if (buildContents) BuildContents(j, go, where);
    // The pose comes after the components, because one of them may replace the transform; set
    // earlier, it would go to the one being replaced.
    ApplyPose(j, go, where);
  }

  // Adds to what the object already has: on an instance these components join the ones copied from
  // the prefab.
  void BuildContents(const Json& j, GameObject* go, const std::string& where) {
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        ctx_.Error(where, "\"components\" must be a list");
      } else {
        for (const Json& c : *it) BuildComponent(c, go, where);
      }
    }
  }

  void BuildChildren(const Json& j, GameObject* go, const std::string& path, int depth) {
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        ctx_.Error("object " + Quoted(path), "\"children\" must be a list");
        return;
      }
      // The transform is asked for here and not kept from earlier, since building the components
      // may have replaced it.
      for (const Json& child : *it) BuildObject(child, go->transform(), path, depth + 1);
    }
  }

  // Each part starts from the current value and is stored only if it reads well, so an instance
  // keeps the prefab's pose for keys it doesn't give.
  void ApplyPose(const Json& j, GameObject* go, const std::string& where) {
    Transform* t = go->transform();
    static const TypeInfo* vec3 = TypeOf<Vector3>();
    static const TypeInfo* quat = TypeOf<Quaternion>();
    if (auto it = j.find("position"); it != j.end()) {
      Vector3 p = t->localPosition();
      if (ReadValue(*it, *vec3, &p, ctx_, where + ", position")) t->set_localPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      Quaternion q = t->localRotation();
      if (ReadValue(*it, *quat, &q, ctx_, where + ", rotation")) t->set_localRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
      Vector3 s = t->localScale();
      float u = 1.0f;
      // A single number scales all axes alike: 2 gives (2, 2, 2).
      if (it->is_number()) {
        if (ReadValue(*it, *TypeOf<float>(), &u, ctx_, where + ", scale")) t->set_localScale(Vector3(u, u, u));
      } else if (ReadValue(*it, *vec3, &s, ctx_, where + ", scale")) {
        t->set_localScale(s);
      }
    }
  }

  void BuildComponent(const Json& c, GameObject* go, const std::string& where) {
    if (!c.is_object()) {
      ctx_.Error(where, "a component entry must be a JSON object; it is left out");
      return;
    }
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) {
      ctx_.Error(where, "a component names no \"type\"; it is left out");
      return;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    const RegisteredType* entry = TypeRegistry::Find(typeName);
    if (!entry || entry->category != TypeCategory::Component) {
      ctx_.Error(where, "unknown component type " + Quoted(typeName) + "; it is left out");
      return;
    }
    std::string cwhere = where + ", component " + Quoted(typeName);
    // Compares the exact type: the plain transform is refused because the object already has one,
    // while a type derived from it goes on to replace that one.
    if (entry->type == std::type_index(typeid(Transform))) {
      ctx_.Warning(cwhere, "the pose goes on the object (position, rotation, scale); entry ignored");
      return;
    }
    std::unique_ptr<Component> made = entry->CreateComponent();
    Component* component = nullptr;
    // Ownership passes to the object either way; the raw pointer that comes back is only used to
    // fill in the entry.
    if (made->IsTransform())
      component = go->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())));
    else
      component = go->AddComponent(std::move(made));
    // Filled in only after it is attached, so fields are read into a component that already has
    // its object.
    ApplyComponentEntry(c, component, *entry, cwhere, /*isNew=*/true);
  }

  // Serves new components and overrides alike. For an override (isNew false) "path" and "index"
  // are known keys as well, and "fields" is skipped here because the caller merges it.
  void ApplyComponentEntry(const Json& c, Component* component, const RegisteredType& entry, const std::string& where,
                           bool isNew) {
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "id") {
        RegisterId(*it, component, where);
      } else if (key == "enabled") {
        auto* b = dynamic_cast<Behaviour*>(component);
        if (!it->is_boolean())
          ctx_.Error(where, "\"enabled\" must be true or false");
        else if (!b)
          ctx_.Warning(where, "\"enabled\" only applies to behaviours; ignored");
        else
          b->set_enabled(it->get<bool>());
      } else if (key == "fields") {
        // Overrides merge their fields first (see BuildInstance).
        if (isNew) ReadFields(*it, *entry.fields, entry.fieldsOwner(component), ctx_, where);
      } else if (key == "type" || IsComment(key) || (!isNew && (key == "path" || key == "index"))) {
      } else {
        ctx_.Warning(where, "unknown key " + Quoted(key) + " ignored (fields go in \"fields\")");
      }
    }
  }

  // Makes a copy of a prefab and changes it in a fixed order: overrides, then the entry's own
  // properties and added components, then added children.
  GameObject* BuildInstance(const Json& j, Transform* parent, const std::string& parentPath, int depth) {
    // The caller has checked that the key exists; on a const document this lookup must not miss.
    const Json& source = j["prefab"];
    // A provisional name for messages, since the prefab's own name is unknown until it has been
    // resolved.
    std::string label = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "prefab instance";
    std::string where = "object " + Quoted(ChildPath(parentPath, label));
    AssetLocation loc;
    std::string problem;
    // A plain string is short for a resource path; other forms go through ParseAssetLocation.
    if (source.is_string()) {
      loc.resource = source.get<std::string>();
    } else if (!ParseAssetLocation(source, ctx_, &loc, &problem)) {
      ctx_.Error(where, "\"prefab\": " + problem + "; the instance is left out");
      return nullptr;
    }
    // This may read another prefab file and come back to LoadParsedPrefab, one nesting level
    // deeper.
    GameObject* prefab = AssetResolvers::Resolve<GameObject>(loc);
    if (!prefab || prefab->destroyed()) {
      // Quiet once the nesting limit has been reported, because the missing prefab is then only a
      // consequence of it.
      if (!tNestingReported)
        ctx_.Error(where, "missing prefab " + loc.Describe() + "; the instance is left out");
      return nullptr;
    }
    GameObject* go = Instantiate(prefab, parent ? parent : Holder()->transform(), false);
    if (!go) return nullptr;
    // Taken out of the holder at once; left there, the copy would be destroyed together with the
    // builder.
    if (!parent) go->transform()->SetParent(nullptr, false);
    // The copy is named after the entry or, without a usable name there, exactly like the prefab.
    go->set_name(j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : prefab->name());
    std::string path = ChildPath(parentPath, go->name());
    where = "object " + Quoted(path);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (!IsObjectKey(key) && key != "components" && key != "children" && key != "prefab" && key != "overrides" &&
          !IsComment(key))
        ctx_.Warning(where, "unknown key " + Quoted(key) + " ignored");
    }
    if (auto it = j.find("overrides"); it != j.end()) {
      if (!it->is_array()) {
        ctx_.Error(where, "\"overrides\" must be a list");
      } else {
        // Paths name the prefab's objects as the prefab has them: find every
        // target before an override renames one.
        std::vector<GameObject*> targets;
        // Unusable overrides leave a null in the list, which keeps targets[i] in step with the
        // i-th override.
        for (const Json& o : *it) targets.push_back(OverrideTarget(o, go, where));
        // Field overrides of one component are merged (later ones win) and
        // read once, so that no value is read twice.
        std::vector<MergedFields> merged;
        for (std::size_t i = 0; i < targets.size(); ++i)
          if (targets[i]) ApplyOverride((*it)[i], targets[i], where, merged);
        // Read after every override has been merged, so values that a later override replaces are
        // never read at all.
        for (const MergedFields& m : merged)
          ReadFields(m.fields, *m.entry->fields, m.entry->fieldsOwner(m.component), ctx_, m.where);
      }
    }
    // Runs after the overrides, so the entry's own active, layer, tag, hide flags and pose win
    // over an override aimed at the root.
    ApplyObjectProperties(j, go, where, /*buildContents=*/true);
    BuildChildren(j, go, path, depth);
    return go;
  }

  // Finds the object an override is about, by its path below the instance's root. No path, or an
  // empty one, means the root itself.
  GameObject* OverrideTarget(const Json& o, GameObject* root, const std::string& where) {
    if (!o.is_object()) {
      ctx_.Error(where, "an override must be a JSON object");
      return nullptr;
    }
    auto p = o.find("path");
    if (p == o.end()) return root;
    if (!p->is_string()) {
      ctx_.Error(where, "an override's \"path\" must be a string");
      return nullptr;
    }
    if (p->get_ref<const std::string&>().empty()) return root;
    Transform* t = root->transform()->Find(p->get_ref<const std::string&>());
    if (!t) {
      ctx_.Error(where, "override: the prefab has no object " + Quoted(p->get_ref<const std::string&>()));
      return nullptr;
    }
    return t->gameObject();
  }

  // The fields gathered for one component over several overrides. The JSON is a copy, since
  // merging changes it, and messages use the place of the first override.
  struct MergedFields {
    Component* component;
    const RegisteredType* entry;
    std::string where;
    Json fields;
  };

  // Without "type" the override changes the object itself; with it, one of the object's
  // components.
  void ApplyOverride(const Json& o, GameObject* target, const std::string& where, std::vector<MergedFields>& merged) {
    // Needs no type check: OverrideTarget gives no target when the path isn't a string, and such
    // overrides don't get here.
    std::string path = o.contains("path") ? o["path"].get<std::string>() : std::string();
    std::string owhere = path.empty() ? where : where + ", object " + Quoted(path);
    auto type = o.find("type");
    if (type == o.end()) {
      for (auto it = o.begin(); it != o.end(); ++it)
        if (!IsObjectKey(it.key()) && it.key() != "path" && !IsComment(it.key()))
          ctx_.Warning(owhere, "unknown key " + Quoted(it.key()) + " in an override ignored");
      if (auto n = o.find("name"); n != o.end()) {
        if (n->is_string())
          target->set_name(n->get<std::string>());
        else
          ctx_.Error(owhere, "\"name\" must be a string");
      }
      // No contents are built, so a "components" list in an object override is only reported as an
      // unknown key.
      ApplyObjectProperties(o, target, owhere, /*buildContents=*/false);
      return;
    }
    if (!type->is_string()) {
      ctx_.Error(owhere, "an override's \"type\" must be a string");
      return;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    // Counts live components of the named type only: on an object with A, B, A, type A with index
    // 1 picks the second A.
    long long index = 0;
    if (auto i = o.find("index"); i != o.end()) {
      if (!i->is_number_integer() || i->get<long long>() < 0) {
        ctx_.Error(owhere, "an override's \"index\" must be a whole number of at least 0");
        return;
      }
      index = i->get<long long>();
    }
    std::string cwhere = owhere + ", component " + Quoted(typeName);
    Component* found = nullptr;
    const RegisteredType* entry = nullptr;
    long long seen = 0;
    for (const auto& c : target->components()) {
      if (c->destroyed()) continue;
      const RegisteredType* e = TypeRegistry::FindFor(*c);
      // An unregistered component is matched by its own type name, but without a registry entry
      // its fields can't be read, so it ends in the error below.
      if ((e ? e->name : std::string(c->TypeName())) != typeName) continue;
      if (seen++ == index) {
        found = c.get();
        entry = e;
        break;
      }
    }
    if (!found || !entry) {
      ctx_.Error(cwhere, "override: no such component on the prefab's object" +
                             std::string(index ? " at index " + std::to_string(index) : ""));
      return;
    }
    // "id" and "enabled" take effect right away; the fields wait in merged.
    ApplyComponentEntry(o, found, *entry, cwhere, /*isNew=*/false);
    if (auto f = o.find("fields"); f != o.end()) {
      if (!f->is_object()) {
        ctx_.Error(cwhere, "\"fields\" must be an object");
        return;
      }
      // {"speed": 1, "size": 2} followed by {"speed": 3} leaves {"speed": 3, "size": 2}. Merging
      // is by top-level field, so a nested object is replaced whole.
      auto m = std::find_if(merged.begin(), merged.end(), [&](const MergedFields& x) { return x.component == found; });
      if (m == merged.end())
        merged.push_back({found, entry, cwhere, *f});
      else
        m->fields.update(*f);
    }
  }

  ReadContext ctx_;
  std::unordered_map<std::string, Object*> ids_;
  GameObject* holder_ = nullptr;
};

// --- writing ---

class Writer {
 public:
  // Collects every object and component of the trees first, so that a reference to something
  // written later is already known to be inside.
  explicit Writer(const std::vector<GameObject*>& roots) {
    for (GameObject* root : roots)
      if (root && !root->destroyed())
        root->VisitTree(
            [&](GameObject* go) {
              inTree_.insert(go);
              for (const auto& c : go->components()) inTree_.insert(c.get());
            },
            true);
    // Gives an id on first request: the entry goes in as 0 and then takes the map's new size, so
    // ids run 1, 2, 3 and only referenced objects have one. An empty string means the target lies
    // outside the trees. The lambda holds this writer's address, so the writer must not be copied
    // or moved.
    ctx_.idOf = [this](const engine::Object* o) -> std::string {
      if (!inTree_.count(o)) return {};
      // A plain transform is not written as a component: its object stands for it.
      if (auto* c = dynamic_cast<const Component*>(o); c && !Written(*c)) o = c->gameObject();
      auto [it, fresh] = ids_.emplace(o, 0);
      if (fresh) it->second = static_cast<int>(ids_.size());
      return std::to_string(it->second);
    };
  }

  Json Objects(const std::vector<GameObject*>& roots) {
    Json list = Json::array();
    for (GameObject* root : roots)
      if (root && !root->destroyed()) list.push_back(WriteObject(*root));
    // Ids are known once every field is written: add them in a second walk.
    std::size_t i = 0;
    // Skips the same roots as the first walk; otherwise list[i] would belong to a different root.
    for (GameObject* root : roots)
      if (root && !root->destroyed()) AddIds(list[i++], *root);
    return list;
  }

 private:
  // A plain transform is covered by the pose on its object; only types derived from it are written
  // as components.
  bool Written(const Component& c) const {
    if (c.destroyed()) return false;
    return !(c.IsTransform() && std::type_index(typeid(c)) == std::type_index(typeid(Transform)));
  }

  // Apart from the name, values equal to the default are left out, so these defaults must agree
  // with those of a newly created object or a reload would change it.
  Json WriteObject(const GameObject& go) {
    Json out = Json::object();
    out["name"] = go.name();
    if (!go.activeSelf()) out["active"] = false;
    if (go.layer() != 0) out["layer"] = go.layer();
    if (go.tag() != "Untagged") out["tag"] = go.tag();
    if (go.hideFlags() != HideFlags::None) out["hideFlags"] = static_cast<int>(go.hideFlags());
    const Transform* t = go.transform();
    static const TypeInfo* vec3 = TypeOf<Vector3>();
    static const TypeInfo* quat = TypeOf<Quaternion>();
    Vector3 p = t->localPosition();
    Quaternion q = t->localRotation();
    Vector3 s = t->localScale();
    if (p != Vector3(0.0f)) out["position"] = WriteValue(*vec3, &p, ctx_);
    if (q != Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) out["rotation"] = WriteValue(*quat, &q, ctx_);
    if (s != Vector3(1.0f)) out["scale"] = WriteValue(*vec3, &s, ctx_);
    Json components = Json::array();
    for (const auto& c : go.components()) {
      if (!Written(*c)) continue;
      // Writing the fields is what asks for ids, so the ids are not complete until the whole
      // forest has been written.
      Json entry = DumpObject(*c, ctx_);
      if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) entry["enabled"] = false;
      components.push_back(std::move(entry));
    }
    if (!components.empty()) out["components"] = std::move(components);
    Json children = Json::array();
    for (const Transform* child : t->children())
      if (!child->gameObject()->destroyed()) children.push_back(WriteObject(*child->gameObject()));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
  }

  // Repeats the walk of WriteObject and must skip exactly what it skips, because entries are found
  // by position alone.
  void AddIds(Json& entry, const GameObject& go) {
    if (auto it = ids_.find(&go); it != ids_.end()) entry["id"] = it->second;
    std::size_t k = 0;
    for (const auto& c : go.components()) {
      if (!Written(*c)) continue;
      if (auto it = ids_.find(c.get()); it != ids_.end()) entry["components"][k]["id"] = it->second;
      // Counts written components only: for a plain transform, A, B the entry of A is at 0 and
      // that of B at 1.
      ++k;
    }
    std::size_t i = 0;
    for (const Transform* child : go.transform()->children())
      if (!child->gameObject()->destroyed()) AddIds(entry["children"][i++], *child->gameObject());
  }

  WriteContext ctx_;
  std::unordered_set<const engine::Object*> inTree_;
  std::unordered_map<const engine::Object*, int> ids_;
};

// Checks the outer shape only, which the lookup of "root" later depends on; faults inside the
// entry are reported while it is built.
bool CheckPrefab(const Json& document, const std::string& file) {
  if (!document.is_object() || !document.contains("root")) {
    Debug::LogError(file + ": a prefab file must be a JSON object {\"root\": {..}}");
    return false;
  }
  if (!document["root"].is_object()) {
    Debug::LogError(file + ": the prefab's \"root\" must be an object entry");
    return false;
  }
  return true;
}

// Counts prefab files being read, so that a prefab that contains itself
// ends with one error instead of endless recursion.
class NestingGuard {
 public:
  NestingGuard() {
    // The outermost file starts with a clean flag, so each separate load can report its own
    // nesting error.
    if (tPrefabNesting == 0) tNestingReported = false;
    ++tPrefabNesting;
  }
  ~NestingGuard() {
    if (--tPrefabNesting == 0) tNestingReported = false;
  }
  // The guard has already counted its own file, so 16 files inside one another pass and the 17th
  // is too deep.
  bool tooDeep() const { return tPrefabNesting > kMaxPrefabNesting; }
};

}  // namespace

bool SceneFile::CheckScene(const Json& document, const std::string& file) {
  if (!document.is_object() || !document.contains("objects")) {
    Debug::LogError(file + ": a scene file must be a JSON object {\"objects\": [..]}");
    return false;
  }
  if (!document["objects"].is_array()) {
    Debug::LogError(file + ": the scene's \"objects\" must be a list");
    return false;
  }
  return true;
}

bool SceneFile::LoadIntoScene(std::span<const std::uint8_t> bytes, const std::string& file, Scene* scene,
                              const std::string& bundle) {
  Json document;
  if (!ParseJson(bytes, file, &document)) return false;
  return LoadParsedIntoScene(document, file, scene, bundle);
}

// False means the scene wasn't loaded or the document has the wrong shape. Entries that fail are
// logged and left out, and the result is still true.
bool SceneFile::LoadParsedIntoScene(const Json& document, const std::string& file, Scene* scene,
                              const std::string& bundle) {
  if (!scene || !scene->isLoaded()) {
    Debug::LogError(file + ": the scene to load into is not loaded");
    return false;
  }
  if (!CheckScene(document, file)) return false;
  // Held as references and not plain pointers, because waking the objects can destroy some of them
  // before the list is used again.
  std::vector<Ref<GameObject>> roots;
  {
    // This block ends before anything wakes, so prefabs loaded by waking objects don't count as
    // nested in this file.
    NestingGuard guard;
    Builder builder(file, bundle);
    for (auto it = document.begin(); it != document.end(); ++it)
      if (it.key() != "objects" && !IsComment(it.key()))
        builder.ctx().Warning("", "unknown key " + Quoted(it.key()) + " ignored");
    const Json& objects = document["objects"];
    roots.reserve(objects.size());
    for (const Json& entry : objects)
      if (GameObject* go = builder.BuildObject(entry, nullptr, {}, 0)) roots.emplace_back(go);
    // Runs once for all roots, so a reference may point from one root's tree into another's.
    builder.ResolvePending();
  }
  // Every object exists and every reference is set: wake the trees in order.
  std::vector<GameObject*> built;
  for (const Ref<GameObject>& root : roots)
    if (GameObject* go = root.get()) built.push_back(go);
  World::Get().MoveGameObjectsToScene(built, scene);
  // Objects of a scene that went away while it woke go with it.
  if (!scene->isLoaded())
    for (const Ref<GameObject>& root : roots)
      if (root) Object::DestroyImmediate(root.get());
  return true;
}

GameObject* SceneFile::LoadPrefab(std::span<const std::uint8_t> bytes, const std::string& file,
                                  const std::string& bundle) {
  Json document;
  if (!ParseJson(bytes, file, &document)) return nullptr;
  return LoadParsedPrefab(document, file, bundle);
}

GameObject* SceneFile::LoadParsedPrefab(const Json& document, const std::string& file, const std::string& bundle) {
  // Made before the depth check, since the check counts this file too.
  NestingGuard guard;
  if (guard.tooDeep()) {
    if (!tNestingReported)
      Debug::LogError(file + ": prefabs nested more than " + std::to_string(kMaxPrefabNesting) +
                      " deep (does a prefab contain itself?); the instance is left out");
    tNestingReported = true;
    return nullptr;
  }
  if (!CheckPrefab(document, file)) return nullptr;
  Builder builder(file, bundle);
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "root" && !IsComment(it.key()))
      builder.ctx().Warning("", "unknown key " + Quoted(it.key()) + " ignored");
  // The root entry may itself be a prefab instance, which makes this file a variant of another
  // prefab. If it can't be built, the result is null.
  GameObject* root = builder.BuildObject(document["root"], nullptr, {}, 0);
  builder.ResolvePending();
  return root;
}

Json SceneFile::WriteObjects(const std::vector<GameObject*>& roots) {
  // One writer for all roots keeps ids unique in the file and lets references cross from one root
  // to another.
  Writer writer(roots);
  return Json{{"objects", writer.Objects(roots)}};
}

Json SceneFile::WriteScene(const Scene& scene) { return WriteObjects(scene.GetRootGameObjects()); }

Json SceneFile::WritePrefab(const GameObject& root) {
  // The cast only suits the writer's parameter type; the object is read and not changed.
  std::vector<GameObject*> roots{const_cast<GameObject*>(&root)};
  Writer writer(roots);
  Json list = writer.Objects(roots);
  // The list is empty when the root has been destroyed; an empty object then keeps the document in
  // the shape CheckPrefab expects.
  return Json{{"root", list.empty() ? Json::object() : list[0]}};
}

}  // namespace engine
