// A small JSON reader for tests that check a program's JSON output: the
// whole value as a tree, members in document order. Strict: one value,
// nothing but white space after it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SJsonValue {
    enum class EKind { kNull, kBool, kNumber, kString, kArray, kObject };
    EKind kind = EKind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's decoded UTF-8
    std::vector<SJsonValue> items;
    std::vector<std::pair<std::string, SJsonValue>> members;

    // The member `name` of an object, or null when there is none.
    const SJsonValue* Find(const std::string& name) const;
    // The member's string, or "" when it is missing or not a string.
    std::string String(const std::string& name) const;
};

// False with a reason in `error` when `text` is not one JSON value.
bool ParseJson(const std::string& text, SJsonValue& value, std::string& error);
