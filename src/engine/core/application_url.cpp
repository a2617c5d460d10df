// Application::OpenURL: web addresses go to the platform only when they are
// http or https; anything else (files, other schemes, control characters)
// is refused.
#include <cctype>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The address as it can be shown in the log: control characters as '?'.
std::string Printable(std::string_view url) {
  std::string out(url.substr(0, 512));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

bool IsWebAddress(std::string_view url) {
  const bool scheme = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  if (!scheme) return false;
  const std::size_t hostAt = url.find("//") + 2;
  if (hostAt >= url.size() || url[hostAt] == '/') return false;  // no host
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

void Application::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    Debug::LogWarning("Application.OpenURL: '" + Printable(url) + "' is not an http or https address; not opened");
    return;
  }
  const std::string address(url);
  Debug::Log("Application.OpenURL: " + address);
  if (Opener() && !Opener()(address)) Debug::LogWarning("Application.OpenURL: " + address + " could not be opened");
}

void Application::set_urlOpener(std::function<bool(const std::string& url)> opener) { Opener() = std::move(opener); }

}  // namespace engine
