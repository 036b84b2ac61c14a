// libjpeg behind the JPEG helpers: its errors jump back to the caller's frame (setjmp) and are
// raised there as EConvertError, so no C++ exception ever crosses libjpeg's C frames.
#include "platform/image/jpeg.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "platform/errors.h"

namespace kb::image {

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorJump*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void NoOutput(j_common_ptr) {}

EConvertError Invalid() { return EConvertError("Invalid JPEG image"); }

// A decompressor over the bytes. The work runs in `fn`, which must not create objects with
// destructors (a longjmp would skip them); on a libjpeg error the result is false.
template <typename Fn>
bool WithDecompressor(std::string_view bytes, Fn&& fn) {
  if (bytes.size() < 4) return false;
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = ErrorExit;
  err.mgr.output_message = NoOutput;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  fn(cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

JpegHeader ReadJpegHeader(std::string_view bytes) {
  JpegHeader h;
  const bool ok = WithDecompressor(bytes, [&](jpeg_decompress_struct& c) {
    h.width = static_cast<int>(c.image_width);
    h.height = static_cast<int>(c.image_height);
    h.components = c.num_components;
    h.bits = c.data_precision;
  });
  if (!ok || h.width <= 0 || h.height <= 0 ||
      (h.components != 1 && h.components != 3 && h.components != 4)) {
    throw Invalid();
  }
  return h;
}

RgbPixels DecodeJpeg(std::string_view bytes) {
  RgbPixels out;
  // Sized before the decompressor runs, so nothing with a destructor is created inside it.
  const JpegHeader h = ReadJpegHeader(bytes);
  out.width = h.width;
  out.height = h.height;
  std::string work(static_cast<size_t>(h.width) * h.height * 4, '\0');
  int channels = 3;
  const bool ok = WithDecompressor(bytes, [&](jpeg_decompress_struct& c) {
    c.out_color_space = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK
                            ? JCS_CMYK
                            : JCS_RGB;
    jpeg_start_decompress(&c);
    channels = c.output_components;
    auto* base = reinterpret_cast<unsigned char*>(work.data());
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = base + static_cast<size_t>(c.output_scanline) * c.output_width * channels;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
  });
  if (!ok) throw Invalid();
  const size_t n = static_cast<size_t>(h.width) * h.height;
  out.rgb.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    if (channels == 4) {  // Adobe CMYK JPEGs store the inks inverted
      const int k = static_cast<unsigned char>(work[i * 4 + 3]);
      for (int j = 0; j < 3; ++j)
        out.rgb[i * 3 + j] =
            static_cast<char>(static_cast<unsigned char>(work[i * 4 + j]) * k / 255);
    } else {
      for (int j = 0; j < 3; ++j) out.rgb[i * 3 + j] = work[i * 3 + j];
    }
  }
  return out;
}

std::string EncodeJpeg(const RgbPixels& pixels, int quality) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgb.size() != static_cast<size_t>(pixels.width) * pixels.height * 3) {
    throw Exception("JPEG: the pixels do not match the picture's size");
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct cinfo;
  ErrorJump err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = ErrorExit;
  err.mgr.output_message = NoOutput;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    throw Exception("JPEG: the picture could not be encoded");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(pixels.width);
  cinfo.image_height = static_cast<JDIMENSION>(pixels.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const auto* base = reinterpret_cast<const unsigned char*>(pixels.rgb.data());
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(base) +
                   static_cast<size_t>(cinfo.next_scanline) * pixels.width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace kb::image
