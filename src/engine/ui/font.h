// Font: a typeface read by FreeType (TrueType, OpenType and collections)
// whose glyphs are rasterized on demand, per pixel size and weight, into a
// shared atlas texture (white, coverage in alpha). The default font is the
// CJK-capable system font, found by $CRAFT_FONT or the usual Debian path;
// when it is missing that is logged once and texts draw nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/texture2d.h"

namespace engine {

class Font : public Object {
 public:
  static constexpr const char* kTypeName = "Font";
  const char* TypeName() const override { return kTypeName; }

  // Where the default font is read from: set_defaultFontPath, else
  // $CRAFT_FONT, else /usr/share/fonts/truetype/wqy/wqy-microhei.ttc.
  static std::string defaultFontPath();
  static void set_defaultFontPath(std::string path);
  // The default font (one per world, in its asset pool); null, logged once
  // per world, when it can't be read.
  static Font* GetDefault();
  // A font from a file, in the world's asset pool; null with a logged error
  // naming the file when FreeType can't read it.
  static Font* CreateFromFile(const std::string& path, int faceIndex = 0);

  ~Font() override;

  const std::string& path() const { return path_; }
  // Whether the typeface itself has the character (fallbacks not counted).
  bool HasCharacter(char32_t c) const;
  // Fonts asked, in order, for characters this one lacks.
  std::vector<Ref<Font>> fallbackFonts;

  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // the bitmap in the atlas (pixels)
    float bearingX = 0.0f, bearingY = 0.0f;  // pixels from the pen to the bitmap's left and top
    float advance = 0.0f;                    // pixels
  };
  // The glyph of a character at a pixel size (1 to 512); rasterized on
  // first use into this font's atlas (from a fallback font when this one
  // lacks it). A character no font has gets the missing-glyph box. The
  // reference lasts until the next call.
  const Glyph& GetGlyph(char32_t c, int pixelSize, bool bold);
  // Line metrics in pixels at a size.
  float LineHeight(int pixelSize);
  float Ascender(int pixelSize);

  // The atlas the glyphs of this font live in.
  Texture2D* atlas() const { return atlas_.get(); }
  // Rises whenever the atlas is rebuilt (glyph places change).
  int atlasGeneration() const { return generation_; }

  Font(const Font&) = delete;

 private:
  struct Face;
  Font();
  bool Open(const std::string& path, int faceIndex);
  bool SetSize(int pixelSize);
  bool Place(int w, int h, int& x, int& y);
  void Reset();
  Glyph Rasterize(Font* source, unsigned glyphIndex, int pixelSize, bool bold);
  Glyph MissingBox(int pixelSize);

  std::unique_ptr<Face> face_;
  std::string path_;
  Ref<Texture2D> atlas_;
  int atlasW_ = 512, atlasH_ = 512;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  int generation_ = 0;
  int currentSize_ = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine
