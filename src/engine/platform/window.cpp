/*
 * Opens the SDL window, shows the phone screen in it and keeps mouse positions matched to the
 * picture. The caller pumps events before a frame and presents after it: PumpEvents refreshes the
 * letterbox that input_ uses, and Present copies the rendered screen into a streaming texture and
 * draws it on a black background. The two fit the screen separately, one in window coordinates for
 * the mouse, the other in renderer pixels for drawing.
 */
#include "engine/platform/window.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/screen.h"

namespace engine {

void Window::DefaultSize(int screenWidth, int screenHeight, int displayHeight, int* width, int* height) {
  // A 1080 by 1920 screen on a display 1080 high gives a height of 972 and a width of 546.75,
  // rounded to 547. The lower limit of 1 keeps the size valid on a tiny display.
  const int h = std::max(1, static_cast<int>(std::lround(displayHeight * 0.9)));
  *height = h;
  *width = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * screenWidth / screenHeight)));
}

std::unique_ptr<Window> Window::Open(const Settings& settings, std::string* whyNot) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;
  }
  int width = settings.width, height = settings.height;
  // One missing dimension discards the other too: 800 by 0 gets the default size.
  if (width < 1 || height < 1) {
    SDL_DisplayMode mode{};
    const int displayHeight = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0 ? mode.h : 1024;
    DefaultSize(Screen::width(), Screen::height(), displayHeight, &width, &height);
  }
  // From here the destructor undoes the SDL_InitSubSystem above on every return, so the object
  // must not exist before that call has succeeded.
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
  if (w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  // Falls back to software drawing when SDL can't create its default renderer.
  if (w->window_ && !w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->window_ || !w->renderer_) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  Input::set_mousePresent(true);
  w->UpdateLetterbox();
  return w;
}

Window::~Window() {
  // Released in reverse order of creation, since the texture belongs to the renderer and the
  // renderer draws to the window.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateLetterbox() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  input_.set_letterbox(Letterbox::Fit(Screen::width(), Screen::height(), w, h));
  input_.clear_resized();
}

void Window::PumpEvents() {
  input_.PumpEvents();
  // The phone screen can change size without any window event, so its size is compared with the
  // fitted one as well.
  if (input_.resized() || input_.letterbox().screenWidth != Screen::width() ||
      input_.letterbox().screenHeight != Screen::height())
    UpdateLetterbox();
}

void Window::Present() {
  RenderTexture* screen = RenderPipeline::screen();
  std::span<const Color32> texels = screen ? screen->texels() : std::span<const Color32>();
  const int sw = screen ? screen->width() : 0, sh = screen ? screen->height() : 0;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // Without a buffer of the expected size the window is just cleared to black. The casts come
  // before the product so that it can't overflow an int.
  if (!texels.empty() && static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) == texels.size()) {
    // The texture is kept between frames and made again only when the screen's size changes.
    if (!texture_ || textureWidth_ != sw || textureHeight_ != sh) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, sw, sh);
      textureWidth_ = sw;
      textureHeight_ = sh;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
    if (texture_) {
      // The pitch is in bytes, four for each texel.
      SDL_UpdateTexture(texture_, nullptr, texels.data(), sw * 4);
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer_, &ow, &oh);
      const Letterbox box = Letterbox::Fit(sw, sh, ow, oh);
      const SDL_Rect dst{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                         static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height))};
      // The screen buffer's row 0 is its bottom row.
      SDL_RenderCopyEx(renderer_, texture_, nullptr, &dst, 0.0, nullptr, SDL_FLIP_VERTICAL);
    }
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace engine
