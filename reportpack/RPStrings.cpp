/*
 * Fills the placeholders of message texts from left to right, one value each.
 */
#include "RPStrings.h"

namespace reportpack::RPStrings {

namespace {

// Replaces the next "%s" or "%d" at or after `from`.
std::size_t ReplaceNext(std::string& text, std::size_t from, const std::string& value) {
    for (std::size_t at = text.find('%', from); at != std::string::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == 's' || text[at + 1] == 'd') {
            text.replace(at, 2, value);
            // Going on after the inserted value keeps a "%s" inside a file name from being taken
            // for the next placeholder.
            return at + value.size();
        }
    }
    // No placeholder left: the text stays as it is and the value is dropped.
    return text.size();
}

} // namespace

std::string Format(const char* text, const std::string& value) {
    std::string result(text);
    ReplaceNext(result, 0, value);
    return result;
}

std::string Format(const char* text, const std::string& first, const std::string& second) {
    std::string result(text);
    const std::size_t next = ReplaceNext(result, 0, first);
    ReplaceNext(result, next, second);
    return result;
}

} // namespace reportpack::RPStrings
