/*
 * Joins two strings unambiguously and signs them: ("a:b", "c") becomes "3:a:bc" before SignText.
 */
#include "apiserver/signin/keyed_pair_hash.h"

#include "webapi/signature.h"

std::string KeyedPairHash(const std::string& first, const std::string& second,
                          const std::string& key) {
    return SignText(std::to_string(first.size()) + ":" + first + second, key);
}
