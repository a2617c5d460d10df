/*
 * Hides the target, then polls the chosen clock once a frame from a coroutine until more than
 * `delay` seconds have passed.
 */
#include "support/switches/enable_in.h"

#include "engine/core/time.h"

void EnableIn::OnEnable() { routine = StartCoroutine(EnableCR()); }

void EnableIn::OnDisable() { StopCoroutine(routine); }

float EnableIn::GetTime() const {
  return unscaledTime ? engine::Time::realtimeSinceStartup() : engine::Time::time();
}

engine::Routine EnableIn::EnableCR() {
  if (toEnable) toEnable->SetActive(false);
  // With start 10 and delay 1, time 11 still waits.
  const float start = GetTime();
  while (delay >= GetTime() - start) co_await engine::NextFrame{};
  if (toEnable) toEnable->SetActive(true);
}
