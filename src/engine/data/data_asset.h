// DataAsset: the base of the game's data objects (levels, items, brushes):
// an asset with serialized fields, read from a JSON record of a registered
// type and cloned for run-time changes. docs/scenes.md gives the record format.
//
//   class Level : public engine::DataAsset {
//     ENGINE_DATA_ASSET(Level)
//     ENGINE_FIELDS(Level, FIELD(canBeDeformed), FIELD(parts))
//    public:
//     bool canBeDeformed = true;
//     std::vector<PartInfo> parts;
//   };
//   // once at start-up: engine::TypeRegistry::RegisterDataAsset<Level>();
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

class DataAsset : public Object {
 public:
  const char* TypeName() const override { return "DataAsset"; }
  // A copy with the same fields (value records copied, handles shared).
  virtual std::unique_ptr<DataAsset> Clone() const = 0;

  // Reads a record {"type": .., "name": .., "fields": {..}} of a registered
  // type. `file` names the source in messages; `bundle` is the bundle that
  // references by bare asset name point into. Null, with one logged error,
  // when the text is not JSON or the type is unknown; field errors are logged
  // and leave those fields at their defaults. Without "name", the asset is
  // named after the file (its last path part without the extension).
  static std::unique_ptr<DataAsset> Load(std::span<const std::uint8_t> bytes, const std::string& file,
                                         const std::string& bundle = {});
  // The same, refusing (with a logged error) a record that is not a T.
  template <class T>
  static std::unique_ptr<T> LoadAs(std::span<const std::uint8_t> bytes, const std::string& file,
                                   const std::string& bundle = {}) {
    std::unique_ptr<DataAsset> asset = Load(bytes, file, bundle);
    if (!asset) return nullptr;
    if (T* typed = dynamic_cast<T*>(asset.get())) {
      asset.release();
      return std::unique_ptr<T>(typed);
    }
    LogWrongType(file, asset->TypeName(), TypeNameOfAsset<T>());
    return nullptr;
  }

  // This asset's record as JSON text (indented), in the format Load reads.
  std::string ToJson() const;

 protected:
  DataAsset() = default;
  DataAsset(const DataAsset& other) = default;

 private:
  template <class T>
  static const char* TypeNameOfAsset() {
    if constexpr (requires { T::kTypeName; })
      return T::kTypeName;
    else
      return "DataAsset";
  }
  static void LogWrongType(const std::string& file, const char* found, const char* wanted);
};

// A clone of a data asset in the run-time pool of assets, named like the
// original with "(Clone)" appended. Changes to the clone never reach the original.
DataAsset* InstantiateDataAsset(const DataAsset* original);
template <class T>
T* Instantiate(const T* original)
  requires std::is_base_of_v<DataAsset, T>
{
  return static_cast<T*>(InstantiateDataAsset(original));
}

}  // namespace engine

// Names a concrete data asset class: its type name and its copy.
#define ENGINE_DATA_ASSET(Class)                                        \
 public:                                                                \
  static constexpr const char* kTypeName = #Class;                      \
  const char* TypeName() const override { return kTypeName; }           \
  std::unique_ptr<::engine::DataAsset> Clone() const override {         \
    return std::unique_ptr<::engine::DataAsset>(new Class(*this));      \
  }                                                                     \
                                                                        \
 private:
