// KeyCode: the keys and mouse buttons game code asks Input about, with their
// names as they appear in input scripts and logs. Escape doubles as the
// phone's back key.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// X(name) for every key, in enum order. Letters are A..Z, the digit row is
// Alpha0..Alpha9, mouse buttons are Mouse0 (primary) to Mouse6.
#define ENGINE_KEY_CODES(X)                                                                  \
  X(None)                                                                                    \
  X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End)        \
  X(PageUp) X(PageDown) X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)                    \
  X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M)                           \
  X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                           \
  X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4)                                          \
  X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9)                                          \
  X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4)                                     \
  X(Keypad5) X(Keypad6) X(Keypad7) X(Keypad8) X(Keypad9) X(KeypadEnter)                      \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                  \
  X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)           \
  X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(Semicolon) X(Quote)                       \
  X(LeftBracket) X(RightBracket) X(Backslash) X(BackQuote)                                   \
  X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4) X(Mouse5) X(Mouse6)

enum class KeyCode : int {
#define ENGINE_KEY_ENUM(name) name,
  ENGINE_KEY_CODES(ENGINE_KEY_ENUM)
#undef ENGINE_KEY_ENUM
      Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
inline constexpr int kMouseButtonCount = 7;

// "Escape", "A", "Alpha1", "Mouse0", ...; "Unknown" for values out of range.
const char* KeyCodeName(KeyCode code);
// The key of that exact (case-sensitive) name; nothing for unknown names and "None".
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

inline bool IsMouseButton(KeyCode code) { return code >= KeyCode::Mouse0 && code <= KeyCode::Mouse6; }
inline KeyCode MouseButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace engine
