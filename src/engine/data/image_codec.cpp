/*
 * Decodes PNG and JPEG bytes into RGBA8 images whose first row in memory is the bottom one, and
 * encodes such images back to either format. DecodeImage picks a decoder by the leading bytes; the
 * decoder reads the header, checks the size, allocates the pixels and only then decodes rows into
 * them. The encoders check the pixel buffer against the dimensions, then let the library write
 * into a ByteSink through callbacks. A reader or writer struct on the caller's stack carries state
 * between steps and callbacks, and the caller destroys the library objects on success and failure
 * alike.
 */
#include "engine/data/image_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "engine/core/log.h"

// libpng and libjpeg report errors by longjmp. Every function below that
// calls setjmp is a plain function: it holds no object with a destructor and
// reads no local variable after the jump returns, and the callbacks the
// libraries call are plain too. C++ objects (vectors, strings) live only in
// the callers, outside the jumped-over frames.

namespace engine {
namespace {

void LogImageError(std::string_view sourceName, std::string_view problem) {
  std::string text;
  text.reserve(sourceName.size() + problem.size() + 2);
  text.append(sourceName).append(": ").append(problem);
  Debug::LogError(text);
}

// The sides are checked before the product, so the 64-bit multiplication works on bounded positive
// numbers. Zero and negative sides are refused.
bool SizeAcceptable(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

std::string SizeProblem(const char* format, int64_t width, int64_t height) {
  return std::string(format) + " image size " + std::to_string(width) + " x " + std::to_string(height) +
         " is outside the accepted range (sides up to " + std::to_string(kMaxImageSide) + ", at most " +
         std::to_string(kMaxImagePixels) + " pixels)";
}

// The encoders index raw rows from width and height, so the buffer must hold exactly four bytes
// per pixel: 2 x 3 needs 24. SizeAcceptable runs first, which keeps negative sides away from the
// casts to size_t.
bool ImageConsistent(const ImageData& image) {
  return SizeAcceptable(image.width, image.height) &&
         image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

// A growing byte buffer in plain malloc memory, filled from inside the
// libraries' callbacks.
struct ByteSink {
  unsigned char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;

  // Makes room for at least `wanted` bytes in total, not `wanted` more. Growing may move the
  // block, so pointers into `data` must be taken again afterwards. On failure the old block and
  // its contents stay valid and owned.
  bool Reserve(size_t wanted) {
    if (wanted <= capacity) return true;
    // Doubling from 64 KiB keeps the number of reallocations small: a first request for 200000
    // bytes goes 65536, 131072, 262144.
    size_t next = capacity ? capacity : 64 * 1024;
    while (next < wanted) next *= 2;
    void* grown = std::realloc(data, next);
    if (!grown) return false;
    data = static_cast<unsigned char*>(grown);
    capacity = next;
    return true;
  }
  bool Append(const void* bytes, size_t count) {
    if (!Reserve(size + count)) return false;
    std::memcpy(data + size, bytes, count);
    size += count;
    return true;
  }
  // Copies the bytes into a vector and frees the malloc block, leaving the sink empty. The vector
  // may allocate and throw, so this belongs in the callers, not inside a library callback.
  std::vector<uint8_t> Take() {
    std::vector<uint8_t> out(data, data + size);
    Release();
    return out;
  }
  // There is no destructor to do this, because the struct must stay plain for longjmp. Whoever
  // owns the sink has to end with Take or Release. Calling it twice is harmless, since free
  // accepts null.
  void Release() {
    std::free(data);
    data = nullptr;
    size = capacity = 0;
  }
};

// ---------------------------------------------------------------- PNG

constexpr uint64_t kDeflateMaxRatio = 1032;  // the most deflate can shrink its input

// State shared by the two reading steps and the callbacks. The null defaults let DecodePng destroy
// the structs even when creating them failed halfway.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool truncated = false;
  char message[256] = {};
  png_uint_32 width = 0, height = 0;
  uint64_t filteredBytes = 0;  // size of the decompressed, filtered image data
  int passes = 1;
};

// libpng requires that an error handler does not return. The text is copied into the reader first,
// because the jump discards the frames below the setjmp.
void PngOnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings itself, as its default would.
void PngOnWarning(png_structp, png_const_charp) {}

void PngOnRead(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  // `pos` never passes `size`, so the subtraction cannot wrap, whereas `pos + count` could
  // overflow for a huge count.
  if (count > r->size - r->pos) {
    r->truncated = true;
    png_error(png, "truncated PNG data");
  }
  std::memcpy(out, r->data + r->pos, count);
  r->pos += count;
}

// Reads the header and sets up the conversion to 8-bit RGBA.
bool PngReadHeader(PngReader* r) {
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, PngOnError, PngOnWarning);
  if (!r->png) return false;
  r->info = png_create_info_struct(r->png);
  if (!r->info) return false;
  // From here on a libpng error lands on this line and the function returns false. The jump buffer
  // lives in the png struct, so it can be set only after that struct exists.
  if (setjmp(png_jmpbuf(r->png))) return false;

  png_set_read_fn(r->png, r, PngOnRead);
  // Sides above the limit make png_read_info fail, before any pixel memory is allocated.
  png_set_user_limits(r->png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(r->png, 8u << 20);
  png_read_info(r->png, r->info);

  r->width = png_get_image_width(r->png, r->info);
  r->height = png_get_image_height(r->png, r->info);
  const int bitDepth = png_get_bit_depth(r->png, r->info);
  const int colorType = png_get_color_type(r->png, r->info);
  // Measured in the file's own format, so it must come before png_read_update_info changes the
  // channel count. A 1-bit grey row 10 pixels wide has 10 bits, rounded up to 2 bytes, plus 1
  // filter byte: 3 bytes per row.
  const uint64_t rowBits = uint64_t{r->width} * png_get_channels(r->png, r->info) * bitDepth;
  r->filteredBytes = uint64_t{r->height} * (1 + (rowBits + 7) / 8);

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
  // A tRNS chunk gives transparency to images without an alpha channel. It becomes real alpha
  // here, so the opaque filler below is added only when neither source of alpha exists.
  const bool keyed = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
  if (keyed) png_set_tRNS_to_alpha(r->png);
  if (bitDepth == 16) png_set_scale_16(r->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r->png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !keyed) png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
  // Gives 7 passes for an interlaced file and 1 otherwise. It must be requested before
  // png_read_update_info, which fixes the output layout.
  r->passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  // The caller allocates width * 4 bytes per row, so any other row size would make png_read_row
  // write outside its row. The png_error call jumps back to the setjmp above.
  if (png_get_rowbytes(r->png, r->info) != size_t{r->width} * 4) png_error(r->png, "unexpected pixel layout");
  return true;
}

// Reads every row into `rgba` (bottom row first in memory) and the file's end.
bool PngReadPixels(PngReader* r, uint8_t* rgba) {
  // The jump target has to be set again: PngReadHeader has returned, and jumping into a finished
  // frame is undefined.
  if (setjmp(png_jmpbuf(r->png))) return false;
  const size_t stride = size_t{r->width} * 4;
  // Each pass visits all rows of the same buffer, because later passes of an interlaced image fill
  // in pixels between those already stored. With height 3, file rows 0, 1, 2 go to memory rows 2,
  // 1, 0.
  for (int pass = 0; pass < r->passes; ++pass)
    for (png_uint_32 y = 0; y < r->height; ++y) png_read_row(r->png, rgba + (r->height - 1 - y) * stride, nullptr);
  png_read_end(r->png, nullptr);
  return true;
}

// Truncation is tested first because PngOnRead sets the flag and then raises an ordinary error,
// which also fills `message`.
std::string PngProblem(const PngReader& r) {
  if (r.truncated) return "truncated PNG data";
  if (!r.png || !r.info) return "out of memory while reading PNG data";
  return std::string("bad PNG data (") + r.message + ")";
}

bool DecodePng(std::span<const uint8_t> bytes, ImageData& out, std::string_view sourceName) {
  PngReader r;
  r.data = bytes.data();
  r.size = bytes.size();
  bool ok = PngReadHeader(&r);
  std::string problem;
  if (!ok) {
    problem = PngProblem(r);
  } else if (!SizeAcceptable(r.width, r.height)) {
    ok = false;
    // Sides that are too long have already failed in PngReadHeader, so this reports images with
    // acceptable sides but too many pixels.
    problem = SizeProblem("PNG", r.width, r.height);
  } else if (r.filteredBytes > uint64_t{r.size} * kDeflateMaxRatio) {
    // The file is too short to hold the pixels its header promises.
    ok = false;
    // Testing this before the allocation stops a tiny file from claiming a large buffer. 1000
    // bytes can expand to at most 1032000, while a 1000 x 1000 RGBA image needs 1000 * 4001 =
    // 4001000, so it is rejected.
    problem = "truncated PNG data";
  } else {
    out.width = static_cast<int>(r.width);
    out.height = static_cast<int>(r.height);
    out.rgba.assign(size_t{r.width} * r.height * 4, 0);
    ok = PngReadPixels(&r, out.rgba.data());
    if (!ok) problem = PngProblem(r);
  }
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  if (!ok) {
    // Rows decoded before the error are dropped, so the caller gets either a complete image or an
    // empty one.
    out = ImageData{};
    LogImageError(sourceName, problem);
  }
  return ok;
}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ByteSink sink;
  char message[256] = {};
};

void PngOnWrite(png_structp png, png_bytep bytes, size_t count) {
  auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
  if (!w->sink.Append(bytes, count)) png_error(png, "out of memory");
}

// The sink is memory, so there is nothing to flush. Passing null instead would select libpng's
// default, which treats the I/O pointer as a FILE.
void PngOnFlush(png_structp) {}

void PngOnWriteError(png_structp png, png_const_charp message) {
  auto* w = static_cast<PngWriter*>(png_get_error_ptr(png));
  std::snprintf(w->message, sizeof w->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

bool PngEncodeRaw(PngWriter* w, const uint8_t* rgba, int width, int height) {
  w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w, PngOnWriteError, PngOnWarning);
  if (!w->png) return false;
  w->info = png_create_info_struct(w->png);
  if (!w->info) return false;
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_set_write_fn(w->png, w, PngOnWrite, PngOnFlush);
  png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w->png, w->info);
  const size_t stride = static_cast<size_t>(width) * 4;
  // Memory starts with the bottom row and PNG with the top one, so rows are written from the last
  // to the first.
  for (int y = height - 1; y >= 0; --y) png_write_row(w->png, rgba + static_cast<size_t>(y) * stride);
  png_write_end(w->png, nullptr);
  return true;
}

// ---------------------------------------------------------------- JPEG

struct JpegReader {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  std::jmp_buf jump;
  bool truncated;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would exit the process. `message` has the
// JMSG_LENGTH_MAX bytes that format_message may fill.
[[noreturn]] void JpegOnError(j_common_ptr cinfo) {
  auto* r = static_cast<JpegReader*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, r->message);
  std::longjmp(r->jump, 1);
}

// libjpeg goes on after damaged pixel data, filling in grey; we stop instead.
// A premature end is reported as truncation. Warnings about metadata (stray
// bytes between segments, unknown JFIF or Adobe versions, a bad ICC marker)
// leave the pixels intact and are ignored.
void JpegOnMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes -1 for warnings and zero or more for trace messages, which are of no interest
  // here.
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  const bool truncated = code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER;
  const bool damaged = code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC ||
                       code == JWRN_BOGUS_PROGRESSION;
  if (!truncated && !damaged) return;
  auto* r = static_cast<JpegReader*>(cinfo->client_data);
  r->truncated = truncated;
  (*cinfo->err->format_message)(cinfo, r->message);
  std::longjmp(r->jump, 1);
}

void JpegOnOutput(j_common_ptr) {}

void JpegSetUpErrors(jpeg_error_mgr* err) {
  jpeg_std_error(err);
  err->error_exit = JpegOnError;
  err->emit_message = JpegOnMessage;
  err->output_message = JpegOnOutput;
}

constexpr long kJpegMaxMemory = 512L << 20;

bool JpegReadHeader(JpegReader* r, const uint8_t* data, size_t size) {
  // Set before the create call because that call can already fail, and JpegOnError finds the
  // reader through this pointer.
  r->cinfo.client_data = r;  // kept by jpeg_create_decompress
  if (setjmp(r->jump)) return false;
  jpeg_create_decompress(&r->cinfo);
  // The memory manager is made by jpeg_create_decompress, so the limit cannot be set earlier.
  r->cinfo.mem->max_memory_to_use = kJpegMaxMemory;
  jpeg_mem_src(&r->cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&r->cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(r->message, sizeof r->message, "no image in JPEG data");
    return false;
  }
  // libjpeg does not convert CMYK or YCCK to RGB, so those are read as CMYK and DecodeJpeg runs
  // CmykToRgba afterwards. Both choices give four bytes per pixel and fit the same buffer. The
  // choice has to follow jpeg_read_header, which sets the defaults, and precede
  // jpeg_start_decompress.
  const bool cmyk = r->cinfo.jpeg_color_space == JCS_CMYK || r->cinfo.jpeg_color_space == JCS_YCCK;
  r->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  return true;
}

bool JpegReadPixels(JpegReader* r, uint8_t* rgba) {
  if (setjmp(r->jump)) return false;
  jpeg_start_decompress(&r->cinfo);
  const JDIMENSION width = r->cinfo.output_width, height = r->cinfo.output_height;
  // The buffer was sized from image_width and image_height, so a different output size or pixel
  // width must be caught before the first row is written.
  if (r->cinfo.output_components != 4 || width != r->cinfo.image_width || height != r->cinfo.image_height) {
    std::snprintf(r->message, sizeof r->message, "unexpected pixel layout");
    return false;
  }
  const size_t stride = size_t{width} * 4;
  while (r->cinfo.output_scanline < height) {
    JSAMPROW row = rgba + (height - 1 - r->cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&r->cinfo, &row, 1);
  }
  // Reads on to the end marker, so a file cut off after its last row can still fail as truncated
  // through JpegOnMessage.
  jpeg_finish_decompress(&r->cinfo);
  return true;
}

// CMYK from JPEG files is stored inverted when an Adobe marker is present
// (the common case); convert to RGB with the usual naive formula.
void CmykToRgba(uint8_t* pixels, size_t count, bool inverted) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    // Brings both storage forms to the inverted one, where 255 means no ink. The products below
    // can then be used for either.
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Adding 127 rounds to the nearest value. Stored C 55 and K 127 without an Adobe marker become
    // 200 and 128, and (25600 + 127) / 255 gives 100. The largest input, 255 * 255, gives exactly
    // 255.
    p[0] = static_cast<uint8_t>((c * k + 127) / 255);
    p[1] = static_cast<uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<uint8_t>((y * k + 127) / 255);
    // This byte held K until now, so it must be overwritten last, after K has been used for all
    // three colours.
    p[3] = 255;
  }
}

bool DecodeJpeg(std::span<const uint8_t> bytes, ImageData& out, std::string_view sourceName) {
  JpegReader r;
  // JpegReader has no default values. Zeroing cinfo lets jpeg_destroy_decompress run even if the
  // create call failed, since it then finds no memory manager to free.
  std::memset(&r.cinfo, 0, sizeof r.cinfo);
  r.truncated = false;
  r.message[0] = '\0';
  JpegSetUpErrors(&r.err);
  r.cinfo.err = &r.err;

  bool ok = JpegReadHeader(&r, bytes.data(), bytes.size());
  std::string problem;
  if (ok && !SizeAcceptable(r.cinfo.image_width, r.cinfo.image_height)) {
    ok = false;
    problem = SizeProblem("JPEG", r.cinfo.image_width, r.cinfo.image_height);
  } else if (ok) {
    out.width = static_cast<int>(r.cinfo.image_width);
    out.height = static_cast<int>(r.cinfo.image_height);
    out.rgba.assign(size_t{r.cinfo.image_width} * r.cinfo.image_height * 4, 0);
    ok = JpegReadPixels(&r, out.rgba.data());
    if (ok && r.cinfo.out_color_space == JCS_CMYK)
      CmykToRgba(out.rgba.data(), out.rgba.size() / 4, r.cinfo.saw_Adobe_marker != 0);
  }
  if (!ok && problem.empty())
    problem = r.truncated ? std::string("truncated JPEG data") : std::string("bad JPEG data (") + r.message + ")";
  jpeg_destroy_decompress(&r.cinfo);
  if (!ok) {
    out = ImageData{};
    LogImageError(sourceName, problem);
  }
  return ok;
}

struct JpegWriter {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  jpeg_destination_mgr dest;
  std::jmp_buf jump;
  ByteSink* sink;
  char message[JMSG_LENGTH_MAX];
};

constexpr size_t kJpegChunk = 64 * 1024;

// Called by jpeg_start_compress. libjpeg writes straight into the sink's memory, so the sink's
// `size` is stale until JpegDestEmpty or JpegDestTerm updates it.
void JpegDestInit(j_compress_ptr cinfo) {
  auto* w = static_cast<JpegWriter*>(cinfo->client_data);
  if (!w->sink->Reserve(kJpegChunk)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  w->dest.next_output_byte = w->sink->data;
  w->dest.free_in_buffer = w->sink->capacity;
}

boolean JpegDestEmpty(j_compress_ptr cinfo) {
  // Called when the whole buffer is full: grow it and carry on after the end.
  auto* w = static_cast<JpegWriter*>(cinfo->client_data);
  // libjpeg expects the whole buffer to count as used here, whatever free_in_buffer says. With
  // 65536 bytes full, the sink grows to 131072 and writing resumes at offset 65536 with 65536
  // bytes free.
  w->sink->size = w->sink->capacity;
  if (!w->sink->Reserve(w->sink->capacity * 2)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  // Reserve may have moved the block, so the write position is computed from the new `data`.
  w->dest.next_output_byte = w->sink->data + w->sink->size;
  w->dest.free_in_buffer = w->sink->capacity - w->sink->size;
  return TRUE;
}

void JpegDestTerm(j_compress_ptr cinfo) {
  auto* w = static_cast<JpegWriter*>(cinfo->client_data);
  // Called by jpeg_finish_compress. The unused tail is subtracted: capacity 131072 with 31072
  // bytes free leaves a size of 100000.
  w->sink->size = w->sink->capacity - w->dest.free_in_buffer;
}

[[noreturn]] void JpegOnWriteError(j_common_ptr cinfo) {
  auto* w = static_cast<JpegWriter*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, w->message);
  std::longjmp(w->jump, 1);
}

bool JpegEncodeRaw(JpegWriter* w, const uint8_t* rgba, int width, int height, int quality) {
  w->cinfo.client_data = w;  // kept by jpeg_create_compress
  if (setjmp(w->jump)) return false;
  jpeg_create_compress(&w->cinfo);
  // Must follow jpeg_create_compress, which clears the struct apart from `err` and `client_data`.
  w->cinfo.dest = &w->dest;
  w->cinfo.image_width = static_cast<JDIMENSION>(width);
  w->cinfo.image_height = static_cast<JDIMENSION>(height);
  w->cinfo.input_components = 4;
  w->cinfo.in_color_space = JCS_EXT_RGBA;
  // Chooses the defaults from in_color_space, so that has to be set first, and it would overwrite
  // a quality set earlier.
  jpeg_set_defaults(&w->cinfo);
  jpeg_set_quality(&w->cinfo, quality, TRUE);
  jpeg_start_compress(&w->cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * 4;
  while (w->cinfo.next_scanline < w->cinfo.image_height) {
    // The cast is needed because libjpeg takes non-const rows; it only reads them. JPEG has no
    // alpha, so the fourth byte of each pixel is dropped.
    JSAMPROW row = const_cast<uint8_t*>(rgba) + (height - 1 - w->cinfo.next_scanline) * stride;
    jpeg_write_scanlines(&w->cinfo, &row, 1);
  }
  jpeg_finish_compress(&w->cinfo);
  return true;
}

}  // namespace

// The format is decided by content, not by `sourceName`, which serves only for messages. `out` is
// cleared first, so a failure leaves it empty. The length tests come before the byte comparisons,
// so short input falls through to the error.
bool DecodeImage(std::span<const uint8_t> bytes, ImageData& out, std::string_view sourceName) {
  out = ImageData{};
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePng(bytes, out, sourceName);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return DecodeJpeg(bytes, out, sourceName);
  LogImageError(sourceName, bytes.empty() ? "empty image data" : "not a PNG or JPEG image");
  return false;
}

std::vector<uint8_t> EncodePNG(const ImageData& image) {
  if (!ImageConsistent(image)) {
    Debug::LogError("EncodePNG: image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " with " + std::to_string(image.rgba.size()) + " bytes of pixels cannot be encoded");
    return {};
  }
  PngWriter w;
  const bool ok = PngEncodeRaw(&w, image.rgba.data(), image.width, image.height);
  // Runs on both paths and accepts the null pointers left by a failed create. The encoded bytes
  // are in the sink, not in the libpng structs, so they outlive this call.
  png_destroy_write_struct(&w.png, &w.info);
  if (!ok) {
    w.sink.Release();
    // `message` stays empty when a create call returned null without raising an error, hence the
    // fallback text.
    Debug::LogError(std::string("EncodePNG: ") + (w.message[0] ? w.message : "out of memory"));
    return {};
  }
  return w.sink.Take();
}

std::vector<uint8_t> EncodeJPG(const ImageData& image, int quality) {
  if (!ImageConsistent(image)) {
    Debug::LogError("EncodeJPG: image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " with " + std::to_string(image.rgba.size()) + " bytes of pixels cannot be encoded");
    return {};
  }
  // Kept outside JpegWriter and reached through a pointer. It still owns the output after
  // jpeg_destroy_compress, and must be released by hand on failure.
  ByteSink sink;
  JpegWriter w;
  std::memset(&w.cinfo, 0, sizeof w.cinfo);
  std::memset(&w.dest, 0, sizeof w.dest);
  w.sink = &sink;
  w.message[0] = '\0';
  jpeg_std_error(&w.err);
  w.err.error_exit = JpegOnWriteError;
  w.err.output_message = JpegOnOutput;
  w.cinfo.err = &w.err;
  w.dest.init_destination = JpegDestInit;
  w.dest.empty_output_buffer = JpegDestEmpty;
  w.dest.term_destination = JpegDestTerm;
  // Quality is clamped rather than refused: 0 becomes 1 and 150 becomes 100.
  const bool ok = JpegEncodeRaw(&w, image.rgba.data(), image.width, image.height,
                                std::clamp(quality, 1, 100));
  jpeg_destroy_compress(&w.cinfo);
  if (!ok) {
    sink.Release();
    Debug::LogError(std::string("EncodeJPG: ") + w.message);
    return {};
  }
  return sink.Take();
}

}  // namespace engine
