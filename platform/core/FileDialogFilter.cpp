#include "FileDialogFilter.h"

#include "StrUtils.h"

#include <optional>
#include <string_view>

namespace platform {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// The patterns Qt reads from the last parentheses of a name filter, separated by blanks; nothing
// when the text does not end in parentheses holding only what Qt takes for patterns.
std::optional<std::vector<std::string>> QtPatterns(std::string_view text) {
    if (text.empty() || text.back() != ')') {
        return std::nullopt;
    }
    const std::size_t open = text.rfind('(');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    static constexpr std::string_view punctuation = "_.,*? +;#-[]@{}/!<>$%&=^~:|";
    std::vector<std::string> patterns;
    std::string pattern;
    for (const char c : inside) {
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && punctuation.find(c) == std::string_view::npos) {
            return std::nullopt;
        }
        if (c != ' ') {
            pattern += c;
        } else if (!pattern.empty()) {
            patterns.push_back(std::move(pattern));
            pattern.clear();
        }
    }
    if (!pattern.empty()) {
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

} // namespace

std::vector<TFileType> FileTypes(const std::string& filter) {
    std::vector<TFileType> types;
    if (filter.empty()) {
        return types;
    }
    const std::vector<std::string_view> parts = Split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileType type{std::string(parts[i]), {}};
        for (const std::string_view pattern : Split(parts[i + 1], ';')) {
            if (const std::string_view trimmed = Trim(pattern); !trimmed.empty()) {
                type.patterns.emplace_back(trimmed);
            }
        }
        types.push_back(std::move(type));
    }
    return types;
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
    std::vector<std::string> filters;
    for (const TFileType& type : FileTypes(filter)) {
        if (QtPatterns(type.display) == type.patterns) {
            filters.push_back(type.display);
            continue;
        }
        std::string text = type.display + " (";
        for (std::size_t i = 0; i < type.patterns.size(); ++i) {
            text += (i > 0 ? " " : "") + type.patterns[i];
        }
        filters.push_back(text + ")");
    }
    return filters;
}

std::string FileTypeExtension(const TFileType& type) {
    if (type.patterns.empty()) {
        return {};
    }
    const std::string_view pattern = type.patterns.front();
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") {
        return {};
    }
    const std::string_view extension = pattern.substr(2);
    if (extension.find_first_of("*?[]./\\") != std::string_view::npos) {
        return {};
    }
    return std::string(extension);
}

} // namespace platform
