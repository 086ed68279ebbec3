/*
 * Encodes an RGBA icon as PNG bytes: the signature, a header chunk, one deflate-compressed data
 * chunk and the end chunk. put_chunk frames each chunk with a big-endian length and a CRC, and
 * encode_png compresses all rows, each with its filter byte, in one call.
 */
#include "shell/png.hpp"

#include <array>
#include <string_view>

#include <zlib.h>

namespace ostrel::shell {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               const std::vector<std::uint8_t>& data) {
  put_u32(out, std::uint32_t(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the chunk type and data but not the length written before them.
  uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
  put_u32(out, std::uint32_t(crc));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Icon& image) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                             0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());

  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, std::uint32_t(image.width));
  put_u32(ihdr, std::uint32_t(image.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth, RGBA, deflate, adaptive filters, no interlace
  put_chunk(out, "IHDR", ihdr);

  // Each row starts with its filter byte; "none" keeps the encoder trivial.
  const std::size_t stride = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> raw;
  // Precondition: rgba holds width × height × 4 bytes. A 32×32 icon has stride 128 and gives 32 ×
  // 129 = 4128 raw bytes.
  raw.reserve((stride + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    auto row = image.rgba.begin() + std::ptrdiff_t(y * stride);
    raw.insert(raw.end(), row, row + std::ptrdiff_t(stride));
  }
  // compressBound gives the worst-case size, compress2 lowers size to the bytes it wrote, and the
  // buffer is then cut to that size.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<std::uint8_t> idat(size);
  compress2(idat.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION);
  idat.resize(size);
  put_chunk(out, "IDAT", idat);
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace ostrel::shell
