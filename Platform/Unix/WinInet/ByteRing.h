// A fixed-size circular byte buffer: what the network has delivered and the caller not yet read.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::inet {

class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : bytes(new char[capacity]), capacity(capacity) {}

  size_t size() const { return count; }
  size_t space() const { return capacity - count; }

  // Makes room for one block larger than the whole buffer; only done while empty, so the
  // buffer never holds more than one network block beyond its capacity.
  void GrowWhileEmpty(size_t needed) {
    if (count == 0 && needed > capacity) {
      bytes.reset(new char[needed]);
      capacity = needed;
      head = 0;
    }
  }

  // The caller checks space() first.
  void Push(const char* data, size_t length) {
    size_t tail = (head + count) % capacity;
    size_t first = std::min(length, capacity - tail);
    std::memcpy(bytes.get() + tail, data, first);
    std::memcpy(bytes.get(), data + first, length - first);
    count += length;
  }

  size_t Pop(char* out, size_t length) {
    length = std::min(length, count);
    size_t first = std::min(length, capacity - head);
    std::memcpy(out, bytes.get() + head, first);
    std::memcpy(out + first, bytes.get(), length - first);
    head = (head + length) % capacity;
    count -= length;
    if (count == 0) head = 0;
    return length;
  }

 private:
  std::unique_ptr<char[]> bytes;
  size_t capacity;
  size_t head = 0;
  size_t count = 0;
};

}  // namespace platform::inet
