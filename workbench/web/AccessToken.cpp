/*
 * Makes a token from the system's random bytes and checks an offered one against it without
 * stopping at the first wrong character.
 */
#include "workbench/web/AccessToken.h"

#include <fstream>

#include "platform/Error.h"

namespace zuno::workbench {

AccessToken AccessToken::Generate() {
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[32];
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        Raise(ErrorNumbers::kPathFileAccessError,
              "/dev/urandom: cannot read the random bytes of the access token");
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0x3A becomes "3a".
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    return AccessToken(hex);
}

bool AccessToken::Matches(const std::string& offered) const {
    // An empty token matches nothing, not even an empty offer.
    if (offered.size() != hex_.size() || hex_.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < hex_.size(); ++i)
        diff |= static_cast<unsigned char>(hex_[i] ^ offered[i]);
    return diff == 0;
}

}  // namespace zuno::workbench
