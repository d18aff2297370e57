#pragma once

#include <string>
#include <vector>

namespace platform {

// A list of strings that a listing fills: a combo box's items, or a plain list.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    // Where the item goes is the list's affair (a sorted list keeps its order).
    virtual void Add(const std::string& item) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // The index of an item equal to `item` ignoring case, or -1.
    virtual int IndexOf(const std::string& item) const = 0;
};

// A plain list in the order items were added.
class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Strings(int index) const override {
        return items_.at(static_cast<std::size_t>(index));
    }
    void Add(const std::string& item) override { items_.push_back(item); }
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    int IndexOf(const std::string& item) const override;
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// Equal ignoring case, letters beyond ASCII included (what a list's exact-match lookup does).
// Texts that are not both valid UTF-8 are compared as bytes, ignoring the case of ASCII
// letters only.
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

} // namespace platform
