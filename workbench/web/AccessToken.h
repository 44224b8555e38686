#pragma once

#include <string>

namespace zuno::workbench {

// The secret in the address the web host prints. Whoever holds it may drive the instrument, so
// every request must carry it: another user of the machine or a page of another site cannot
// guess it, and a page of another site cannot send it in a header.
class AccessToken {
  public:
    // 32 random bytes from /dev/urandom as 64 hex digits; raises 75 when it cannot be read.
    static AccessToken Generate();
    explicit AccessToken(std::string hex) : hex_(std::move(hex)) {}

    const std::string& Text() const { return hex_; }
    // Constant-time comparison, so the time of a refusal tells nothing about the token.
    bool Matches(const std::string& offered) const;

  private:
    std::string hex_;
};

}  // namespace zuno::workbench
