// Salted slow password hashes (PBKDF2-HMAC-SHA-256) for the accounts.
#pragma once

#include <string>

struct CPasswordHash {
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes
    int iterations = 0;
};

// Iterations for new hashes unless the operator names another count; each
// hash keeps its own count, so it can be raised later without breaking
// stored accounts. Below the minimum a hash no longer slows a guesser down;
// above the maximum one sign-in would hold a core for tens of seconds.
constexpr int kPasswordIterations = 600000;
constexpr int kMinPasswordIterations = 1000;
constexpr int kMaxPasswordIterations = 10000000;
constexpr size_t kPasswordSaltSize = 16;
constexpr size_t kPasswordHashSize = 32;

// Hashes `password` under a fresh random salt with `iterations` rounds;
// false when the count is outside the bounds above or the random generator
// or the key derivation fails.
bool HashPassword(const std::string& password, int iterations, CPasswordHash& out);

// True when `password` gives `stored.hash`; the comparison takes the same
// time wherever the first difference lies.
bool VerifyPassword(const std::string& password, const CPasswordHash& stored);

// Spends the time of one verification of `iterations` rounds, so that an
// unknown user name takes as long to refuse as a wrong password.
void SpendVerificationTime(const std::string& password, int iterations);
