// Item: everything the player can select, unlock or buy. Its short name, in
// lower case, is its id and its unlock id in the item store.
#pragma once

#include <string>

class Item {
 public:
  virtual ~Item() = default;
  virtual std::string GetShortName() const = 0;
};
