// How the web API tells the two kinds of 401 apart: a header naming the
// check that refused the call. The reference server writes it and the client
// reads it, so both take the words from here.
#pragma once

// The header's name.
constexpr char kApiRefusalHeader[] = "Api-Refusal";
// The envelope was refused: unknown key, bad signature, stale timestamp or a
// malformed envelope, never saying which.
constexpr char kApiRefusalSignature[] = "signature";
// The envelope passed; the user name or the password did not.
constexpr char kApiRefusalCredentials[] = "credentials";
