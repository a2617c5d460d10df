/*
 * Copies a format text in one pass and swaps in the numbered values; inserted values are not
 * scanned again, and unmatched placeholders stay as written.
 */
#include "game/text_format.h"

#include <vector>

#include "support/text/text_manager.h"

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> args(values);
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      std::size_t close = format.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::size_t index = 0;
        bool digits = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          // At most three digits are read, which bounds the index: "{12}" gives 1 * 10 + 2 = 12,
          // while "{1234}" is copied as text.
          if (format[k] < '0' || format[k] > '9' || k - i > 3) {
            digits = false;
            break;
          }
          index = index * 10 + static_cast<std::size_t>(format[k] - '0');
        }
        if (digits && index < args.size()) {
          out += args[index];
          // The loop's own increment then steps past the brace.
          i = close;
          continue;
        }
      }
    }
    out += format[i];
  }
  return out;
}

std::string FormatGlobalText(const std::string& key, int value) {
  const std::string number = std::to_string(value);
  return FormatText(Nivo::Txt::TextManager::T(key, "global"), {number});
}
