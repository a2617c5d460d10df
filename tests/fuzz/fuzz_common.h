// Shared set-up of the fuzz targets: the engine log stays silent and keeps
// nothing, so that only crashes, sanitizer reports and leaks stop a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink(nullptr);
  engine::Log::StopCapture();
  return 0;
}

inline std::span<const uint8_t> FuzzInput(const uint8_t* data, size_t size) { return {data, size}; }
