// The QR encoder on libqrencode.
#include "platform/image/qrcode.h"

#include <qrencode.h>

#include <memory>

#include "platform/errors.h"

namespace kb::image {

namespace {

QRecLevel Level(QrLevel level) {
  switch (level) {
    case QrLevel::L: return QR_ECLEVEL_L;
    case QrLevel::M: return QR_ECLEVEL_M;
    case QrLevel::Q: return QR_ECLEVEL_Q;
    case QrLevel::H: return QR_ECLEVEL_H;
  }
  return QR_ECLEVEL_M;
}

}  // namespace

Bitmap QrCode(std::string_view bytes, int quiet_zone, QrLevel level) {
  if (bytes.empty()) throw Exception("QR code: there is nothing to encode");
  quiet_zone = quiet_zone < 0 ? 0 : quiet_zone;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), 0, Level(level)),
      &QRcode_free);
  if (!code) throw Exception("QR code: the text is too long to encode");
  const int n = code->width;
  Bitmap out(n + 2 * quiet_zone, n + 2 * quiet_zone);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1) out.Set(x + quiet_zone, y + quiet_zone, true);
  return out;
}

}  // namespace kb::image
