// Where each account signed in with its right password lately: the
// addresses the throttle's wider counts spare. The memory outlives the
// process, so it is kept by the store; this is what the checks ask of it.
#pragma once

#include <chrono>
#include <string>

class CSignInPlaces {
  public:
    // How long a successful sign-in from an address is remembered.
    static constexpr std::chrono::hours kRememberFor{24 * 30};

    virtual ~CSignInPlaces() = default;

    // True when `account` signed in from `address` within kRememberFor.
    virtual bool SignedInFrom(const std::string& account, const std::string& address) = 0;
    // `account` signed in from `address` just now.
    virtual void Remember(const std::string& account, const std::string& address) = 0;
};
