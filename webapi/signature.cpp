#include "webapi/signature.h"

#include "util/hmac_sha256.h"

std::string SignText(const std::string& text, const std::string& secret) {
    return HmacSha256(text, secret);
}
