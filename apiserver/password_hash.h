// Salted slow password hashes (PBKDF2-HMAC-SHA-256) for the accounts.
#pragma once

#include <string>

struct CPasswordHash {
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes
    int iterations = 0;
};

// Iterations for new hashes; each hash keeps its own count, so it can be
// raised later without breaking stored accounts.
constexpr int kPasswordIterations = 600000;
constexpr size_t kPasswordSaltSize = 16;
constexpr size_t kPasswordHashSize = 32;

// Hashes `password` under a fresh random salt; false when the random
// generator or the key derivation fails.
bool HashPassword(const std::string& password, CPasswordHash& out);

// True when `password` gives `stored.hash`; the comparison takes the same
// time wherever the first difference lies.
bool VerifyPassword(const std::string& password, const CPasswordHash& stored);

// Spends the time of one verification, so that an unknown user name takes as
// long to refuse as a wrong password.
void SpendVerificationTime(const std::string& password);
