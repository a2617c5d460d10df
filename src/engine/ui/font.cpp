/*
 * Turns characters into coverage bitmaps with FreeType and packs them into one texture per font,
 * caching where each one landed. GetGlyph answers from the cache or calls Rasterize or MissingBox,
 * which reserve room through Place and write pixels through StampCoverage. When Rasterize finds no
 * room it enlarges or empties the atlas through Reset, which drops the cache and raises the
 * generation, so rectangles read earlier no longer hold. The FreeType face holds one active size
 * at a time, so SetSize must come before metrics are read or glyphs loaded.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr int kMaxAtlasSide = 4096;
// Key leaves 11 bits for the size, so this limit can't rise past 2047 without sizes spilling into
// the character bits.
constexpr int kMaxPixelSize = 512;

// Started on first use and kept for the life of the process. A failed start is kept too: it is
// logged once, and from then on Open returns false.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Debug::LogError("Font: FreeType could not be started");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Writes a w x h coverage bitmap into the alpha of the atlas (`atlasWidth`
// wide) at (x, y) and gives `g` that rectangle; `alphaAt(col, row)` counts
// rows from the bottom, as the atlas does.
template <class AlphaAt>
void StampCoverage(Texture2D& atlas, int atlasWidth, Font::Glyph& g, int x, int y, int w, int h, AlphaAt alphaAt) {
  // Only alpha is written; the white that Reset put in the colour channels stays.
  std::span<Color32> px = atlas.GetRawPixels();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      px[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(atlasWidth) + static_cast<std::size_t>(x + col)]
          .a = alphaAt(col, row);
  atlas.Apply(false);
  g.x = x;
  g.y = y;
  g.width = w;
  g.height = h;
}

std::string& PathOverride() {
  static std::string path;
  return path;
}

// The default font of the current world.
struct DefaultFont {
  Ref<Font> font;
  // When the world goes, its marker goes with it and this reference turns null. GetDefault takes
  // that as the sign to forget the font and the failure.
  Ref<Object> world;  // a marker in the world's pool: a new world asks again
  bool failed = false;
};

class DefaultFontMarker final : public Object {
 public:
  DefaultFontMarker() : Object("DefaultFont") {}
  const char* TypeName() const override { return "DefaultFontMarker"; }
};

DefaultFont& Default() {
  static DefaultFont d;
  return d;
}

// Bit 0 is the weight, the next 11 bits the size, the character above them. Bold 'A' (65) at 32
// gives 65 * 4096 + 64 + 1 = 266305.
std::uint64_t Key(char32_t c, int size, bool bold) {
  return (static_cast<std::uint64_t>(c) << 12) | (static_cast<std::uint64_t>(size) << 1) | (bold ? 1u : 0u);
}

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

Font::Font() : Object("Font") {}
// Defined here because destroying face_ needs the complete Face, which the header only declares.
Font::~Font() = default;

// An empty override or an empty environment variable counts as not set and falls through to the
// next choice.
std::string Font::defaultFontPath() {
  if (!PathOverride().empty()) return PathOverride();
  if (const char* env = std::getenv("CRAFT_FONT"); env && *env) return env;
  return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

void Font::set_defaultFontPath(std::string path) {
  PathOverride() = std::move(path);
  // Forgets the font and any earlier failure, so the next GetDefault opens the new path.
  Default() = DefaultFont{};
}

Font* Font::GetDefault() {
  DefaultFont& d = Default();
  if (!d.world) {
    d = DefaultFont{};
    d.world = World::Get().CreateAsset<DefaultFontMarker>();
  }
  if (d.font) return d.font.get();
  if (d.failed) return nullptr;
  Font* f = CreateFromFile(defaultFontPath());
  if (!f) {
    // Remembered so that later calls in this world neither open the file again nor log again.
    d.failed = true;
    Debug::LogError("Font: no default font (set CRAFT_FONT to a font file); texts draw nothing");
    return nullptr;
  }
  d.font = f;
  return f;
}

Font* Font::CreateFromFile(const std::string& path, int faceIndex) {
  // The constructor is private, so std::make_unique can't call it. Until AdoptAsset takes over,
  // the unique_ptr frees the font if Open fails.
  std::unique_ptr<Font> font(new Font());
  if (!font->Open(path, faceIndex)) return nullptr;
  Font* raw = font.get();
  World::Get().AdoptAsset(std::move(font));
  return raw;
}

bool Font::Open(const std::string& path, int faceIndex) {
  FT_Library lib = Library();
  if (!lib) return false;
  auto face = std::make_unique<Face>();
  FT_Error err = FT_New_Face(lib, path.c_str(), faceIndex, &face->face);
  if (err != 0 || !face->face) {
    // Cleared so that ~Face doesn't hand FreeType a handle from a failed open.
    face->face = nullptr;
    Debug::LogError("Font '" + path + "': can't be read as a font (FreeType error " + std::to_string(err) + ")");
    return false;
  }
  // Glyphs are rendered from outlines at any requested size, which a font made only of fixed
  // bitmaps can't give.
  if (!FT_IS_SCALABLE(face->face)) {
    Debug::LogError("Font '" + path + "': not a scalable font");
    return false;
  }
  face_ = std::move(face);
  path_ = path;
  std::size_t slash = path.find_last_of('/');
  // The name is the part after the last slash. It is set before Reset, which names the atlas after
  // it.
  set_name(slash == std::string::npos ? path : path.substr(slash + 1));
  Reset();
  return true;
}

void Font::Reset() {
  glyphs_.clear();
  // Starting at 1 leaves a clear pixel along the left and bottom edges, so bilinear sampling
  // doesn't pick up a neighbour.
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  ++generation_;
  if (!atlas_) {
    Texture2D* t = World::Get().CreateAsset<Texture2D>(atlasW_, atlasH_, TextureFormat::RGBA32, false);
    t->set_name(name() + " atlas");
    t->set_wrapMode(TextureWrapMode::Clamp);
    t->set_filterMode(FilterMode::Bilinear);
    atlas_ = t;
  } else {
    // The same texture object is resized, so holders of atlas() keep their pointer but must read
    // glyph rectangles again.
    atlas_->Reinitialize(atlasW_, atlasH_);
  }
  // Transparent white, so that bilinear edges fade the alpha only.
  std::span<Color32> px = atlas_->GetRawPixels();
  std::fill(px.begin(), px.end(), Color32(255, 255, 255, 0));
  atlas_->Apply(false);
}

bool Font::HasCharacter(char32_t c) const {
  return face_ && FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(c)) != 0;
}

bool Font::SetSize(int pixelSize) {
  if (!face_) return false;
  if (currentSize_ == pixelSize) return true;
  // A width of 0 tells FreeType to use the height for both. On failure currentSize_ keeps its old
  // value.
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  currentSize_ = pixelSize;
  return true;
}

float Font::LineHeight(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  if (!SetSize(pixelSize)) return static_cast<float>(pixelSize);
  // FreeType metrics are in 1/64 pixel: 1216 means 19 pixels. If the size can't be set, the pixel
  // size itself stands in.
  return static_cast<float>(face_->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  if (!SetSize(pixelSize)) return static_cast<float>(pixelSize);
  return static_cast<float>(face_->face->size->metrics.ascender) / 64.0f;
}

// Packs bitmaps left to right on shelves, one pixel apart. In an empty atlas a 20 x 30 bitmap
// lands at (1, 1) and the next starts at x = 22; once the row is full, a new shelf opens at y = 1
// + 30 + 1 = 32. False means no room is left, and the shelf may already have moved on.
bool Font::Place(int w, int h, int& x, int& y) {
  if (w + 2 > atlasW_) return false;
  if (shelfX_ + w + 1 > atlasW_) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > atlasH_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Font::Glyph& Font::GetGlyph(char32_t c, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  std::uint64_t key = Key(c, pixelSize, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  unsigned index = face_ ? FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(c)) : 0;
  bool found = false;
  if (index == 0) {
    // The first fallback that has the character wins. Fallbacks of a fallback are not asked, and
    // the bitmap still goes into this font's atlas.
    for (const Ref<Font>& fb : fallbackFonts) {
      Font* f = fb.get();
      if (f && f != this && f->face_ && f->HasCharacter(c)) {
        g = Rasterize(f, FT_Get_Char_Index(f->face_->face, static_cast<FT_ULong>(c)), pixelSize, bold);
        found = true;
        break;
      }
    }
  }
  if (!found) {
    if (index == 0 && c != U' ' && c != U'\t')
      g = MissingBox(pixelSize);
    else
      g = Rasterize(this, index, pixelSize, bold);
  }
  // Stored only now because Rasterize may call Reset, which empties the map. For the same reason a
  // reference from an earlier call can't be kept.
  return glyphs_.emplace(key, g).first->second;
}

Font::Glyph Font::Rasterize(Font* source, unsigned glyphIndex, int pixelSize, bool bold) {
  Glyph g;
  if (!source->SetSize(pixelSize)) return g;
  FT_Face face = source->face_->face;
  // Bitmaps embedded in the font are ignored, so the slot holds an outline that can be emboldened
  // and rendered.
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return MissingBox(pixelSize);
  if (bold) FT_GlyphSlot_Embolden(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return MissingBox(pixelSize);
  const FT_Bitmap& bm = face->glyph->bitmap;
  // Read after emboldening, so a bold glyph's advance includes its extra weight.
  g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  g.bearingX = static_cast<float>(face->glyph->bitmap_left);
  g.bearingY = static_cast<float>(face->glyph->bitmap_top);
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // A space has no pixels: it keeps its advance and takes no room in the atlas.
  if (w == 0 || h == 0) return g;
  int x = 0, y = 0;
  if (!Place(w, h, x, y)) {
    // Full: grow (or start over at the largest size); texts lay out again.
    if (atlasH_ < kMaxAtlasSide) {
      atlasW_ = std::min(kMaxAtlasSide, atlasW_ * 2);
      atlasH_ = std::min(kMaxAtlasSide, atlasH_ * 2);
    }
    Reset();
    if (!source->SetSize(pixelSize) || FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    if (bold) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    if (!Place(w, h, x, y)) {
      Debug::LogError("Font '" + name() + "': a glyph of " + std::to_string(w) + " x " + std::to_string(h) +
                      " pixels does not fit the atlas; drawn as nothing");
      g.width = g.height = 0;
      return g;
    }
  }
  const FT_Bitmap& b = face->glyph->bitmap;
  // With h = 10, atlas row 0 reads bitmap row 9. Rows are stepped by pitch rather than w because
  // FreeType may pad them.
  StampCoverage(*atlas_, atlasW_, g, x, y, w, h, [&](int col, int row) {
    // FreeType rows run top-down; the atlas's row 0 is at the bottom.
    return b.buffer[static_cast<std::ptrdiff_t>(h - 1 - row) * b.pitch + col];
  });
  return g;
}

Font::Glyph Font::MissingBox(int pixelSize) {
  // A hollow box, so that a character no font has shows as missing.
  Glyph g;
  // At size 32 the box is 16 x 22 with a 2 pixel line and an advance of 20. The minimums keep a
  // hole in the middle even at size 1, where it is 3 x 4 with a 1 pixel line.
  int w = std::max(3, pixelSize / 2), h = std::max(4, pixelSize * 7 / 10);
  int line = std::max(1, pixelSize / 16);
  g.advance = static_cast<float>(w + std::max(1, pixelSize / 8));
  g.bearingX = static_cast<float>(std::max(1, pixelSize / 16));
  g.bearingY = static_cast<float>(h);
  int x = 0, y = 0;
  if (!Place(w, h, x, y)) return g;
  StampCoverage(*atlas_, atlasW_, g, x, y, w, h, [&](int col, int row) {
    bool edge = row < line || row >= h - line || col < line || col >= w - line;
    return static_cast<std::uint8_t>(edge ? 255 : 0);
  });
  return g;
}

}  // namespace engine
