// Byte-string helpers shared by the HTTP client, the web API client and the
// statistics report. Texts are narrow strings of arbitrary 8-bit bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStringUtil {
  public:
    // Returned by the position helpers when there is no such position.
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    virtual ~CStringUtil() = default;

    // Replaces every occurrence of `from` (not empty) by `to`, left to right.
    // Text inserted by a replacement is never searched again.
    static void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

    // ASCII lower-casing; every other byte, 0x80 to 0xFF included, is kept.
    static std::string ToLower(const std::string& text);

    // The text without the spaces and tabs around it (HTTP's optional white
    // space).
    static std::string TrimSpaces(const std::string& text);

    // Whether the text holds a byte below 0x20 or 0x7F (DEL): bytes that must
    // not reach a request line or header.
    static bool HasControlBytes(const std::string& text);

    // Appends the pieces of `text` between runs of `separator` (not empty) to
    // `out`. Runs at the start and the end add no empty piece. On return
    // `text` holds the last piece.
    static void Split(std::string& text, std::vector<std::string>& out,
                      const std::string& separator);

    // First position at or after `start` where the whole separator occurs.
    static uint32_t FindSeparator(const std::string& text, const std::string& separator,
                                  uint32_t start);
    // First position at or after `start` that does not begin a run of
    // consecutive whole separators.
    static uint32_t SkipSeparators(const std::string& text, const std::string& separator,
                                   uint32_t start);
    // Last byte that does not belong to the run of whole separators ending
    // the text (only positions at or after `start` count).
    static uint32_t FindLastNonSeparator(const std::string& text, const std::string& separator,
                                         uint32_t start);
};
