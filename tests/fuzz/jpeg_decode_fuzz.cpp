// Decodes arbitrary bytes as an image; the corpus holds JPEG files.
#include "engine/data/image_codec.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ImageData image;
  if (engine::DecodeImage(FuzzInput(data, size), image, "fuzz.jpg") &&
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    __builtin_trap();
  return 0;
}
