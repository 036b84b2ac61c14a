// QR codes through libqrencode: the bytes as they are (8-bit mode, no signature or conversion in
// front), error correction level M unless told another, the smallest version that holds them,
// one pixel per module and a quiet zone of `quiet_zone` modules on every side.
#pragma once

#include <string_view>

#include "platform/image/bitmap.h"

namespace kb::image {

// The error correction levels: about 7, 15, 25 and 30 per cent of the code can be lost.
enum class QrLevel { L, M, Q, H };

// Raises kb::Exception("QR code: ...") when the bytes cannot be encoded (empty, or too long
// for the largest version).
Bitmap QrCode(std::string_view bytes, int quiet_zone = 1, QrLevel level = QrLevel::M);

}  // namespace kb::image
