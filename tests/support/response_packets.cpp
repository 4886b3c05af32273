/*
 * Builds response text whose Content-Length is the byte count of the body, and cuts text into
 * packets that join up to the original again.
 */
#include "tests/support/response_packets.h"

std::string HttpResponse(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Scripted\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

std::vector<std::string> SplitAt(const std::string& text, const std::vector<size_t>& cuts) {
    std::vector<std::string> packets;
    size_t start = 0;
    for (size_t cut : cuts) {
        // "abcdef" with cuts 2 and 4 gives "ab", "cd" and "ef".
        packets.push_back(text.substr(start, cut - start));
        start = cut;
    }
    // The rest is always added: no cuts give one packet, and a cut at the very end gives an empty
    // last one.
    packets.push_back(text.substr(start));
    return packets;
}

std::vector<std::string> EveryByte(const std::string& text) {
    std::vector<std::string> packets;
    for (char c : text) {
        packets.push_back(std::string(1, c));
    }
    return packets;
}
