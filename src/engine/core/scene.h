// Scene: a set of root objects loaded together. Scenes stay valid as handles
// after they are unloaded (isLoaded reads false), so game code may keep them.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  bool IsValid() const { return handle_ != 0; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // Root objects in order (objects being destroyed included until the frame ends).
  std::vector<GameObject*> GetRootGameObjects() const;
  // True for the scene of objects kept across loads.
  bool isPersistent() const { return persistent_; }

  void set_path(std::string path) { path_ = std::move(path); }
  void set_buildIndex(int index) { buildIndex_ = index; }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  int handle_ = 0;
  bool loaded_ = true;
  bool persistent_ = false;
  bool unloading_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
