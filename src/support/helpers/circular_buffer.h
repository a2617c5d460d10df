// CircularBuffer: a fixed-capacity ring that keeps the last N values added.
// Values are indexed from the oldest (0) to the newest (GetCount() - 1); a
// full buffer overwrites its oldest value. It allocates only when it is made.
// CircularBufferExtensions::GetAverage averages float and vector buffers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math/vector.h"

namespace Nivo::Containers {

template <class T>
class CircularBuffer {
 public:
  // A capacity below 1 is logged and taken as 1.
  explicit CircularBuffer(int capacity) {
    if (capacity < 1) {
      engine::Debug::LogError("Circular buffer capacity " + std::to_string(capacity) + " is below 1; using 1");
      capacity = 1;
    }
    array.resize(static_cast<std::size_t>(capacity));
  }

  void Add(const T& obj) {
    const int capacity = GetCapacity();
    if (count < capacity) ++count;
    if (index == capacity) index = 0;
    array[static_cast<std::size_t>(index)] = obj;
    ++index;
  }

  // The i-th stored value from the oldest. An index outside [0, count) is
  // logged and reads (or writes) a scratch value that starts at the default.
  T& operator[](int i) {
    if (i < 0 || i >= count) return OutOfRange(i);
    return array[Slot(i)];
  }
  const T& operator[](int i) const {
    if (i < 0 || i >= count) return const_cast<CircularBuffer*>(this)->OutOfRange(i);
    return array[Slot(i)];
  }

  // Removes and returns the newest value. An empty buffer logs "Circular
  // buffer is empty" and gives the default value.
  T Read() {
    if (count == 0) {
      engine::Debug::LogError("Circular buffer is empty");
      return T{};
    }
    --count;
    index = index == 0 ? GetCapacity() - 1 : index - 1;
    return array[static_cast<std::size_t>(index)];
  }

  // The value in the slot before the next write (the newest one when the
  // buffer is not empty), without checking the count.
  const T& Peek() const {
    return array[static_cast<std::size_t>(index == 0 ? GetCapacity() - 1 : index - 1)];
  }

  int GetCount() const { return count; }
  int GetCapacity() const { return static_cast<int>(array.size()); }
  int GetSize() const { return static_cast<int>(array.size()); }
  // The slot of the newest value, -1 when empty.
  int GetLastIndex() const {
    if (count == 0) return -1;
    const int capacity = GetCapacity();
    return (index + capacity - 1) % capacity;
  }
  bool isEmpty() const { return count == 0; }
  bool isFull() const { return count == GetCapacity(); }
  // Forgets the values (the slots keep their old contents).
  void Clear() { count = 0; }

  // The values from the oldest to the newest; none when empty.
  std::optional<std::vector<T>> ToArraySLOW() const {
    if (count == 0) return std::nullopt;
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(array[Slot(i)]);
    return values;
  }
  std::vector<T>& ToList(std::vector<T>& result) const {
    result.clear();
    for (int i = 0; i < count; ++i) result.push_back(array[Slot(i)]);
    return result;
  }
  bool Contains(const T& element) const {
    for (int i = 0; i < count; ++i)
      if (array[Slot(i)] == element) return true;
    return false;
  }

 private:
  std::size_t Slot(int i) const {
    const int capacity = GetCapacity();
    return static_cast<std::size_t>((i + index + capacity - count) % capacity);
  }
  T& OutOfRange(int i) {
    engine::Debug::LogError("Circular buffer index " + std::to_string(i) + " is outside 0.." +
                            std::to_string(count - 1));
    scratch = T{};
    return scratch;
  }

  std::vector<T> array;  // the slots; their number is the capacity
  int index = 0;         // the slot the next Add writes (capacity: wrap first)
  int count = 0;         // stored values
  T scratch{};
};

class CircularBufferExtensions {
 public:
  // The mean of the stored values; 0 (or the zero vector) when empty.
  static float GetAverage(const CircularBuffer<float>& buffer) { return Average(buffer, 0.0f); }
  static engine::Vector2 GetAverage(const CircularBuffer<engine::Vector2>& buffer) {
    return Average(buffer, engine::Vector2(0.0f));
  }
  static engine::Vector3 GetAverage(const CircularBuffer<engine::Vector3>& buffer) {
    return Average(buffer, engine::Vector3(0.0f));
  }

 private:
  template <class T>
  static T Average(const CircularBuffer<T>& buffer, T zero) {
    const int n = buffer.GetCount();
    if (n == 0) return zero;
    T sum = zero;
    for (int i = 0; i < n; ++i) sum += buffer[i];
    return sum / static_cast<float>(n);
  }
};

}  // namespace Nivo::Containers
