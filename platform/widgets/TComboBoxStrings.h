#pragma once

#include "TStrings.h"

class QComboBox;

namespace platform {

// The items of a combo box as a list of strings. A sorted list keeps its items in
// alphabetical order ignoring case, as the list control itself would.
// Each item keeps the bytes it was added with beside the text it shows, so that a name that
// is not valid UTF-8 (shown with replacement characters) still names what was listed.
class TComboBoxStrings : public TStrings {
public:
    TComboBoxStrings(QComboBox* comboBox, bool sorted) : comboBox_(comboBox), sorted_(sorted) {}

    int Count() const override;
    std::string Strings(int index) const override;
    void Add(const std::string& item) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::string& item) const override;

private:
    QComboBox* comboBox_;
    bool sorted_;
};

// The bytes an item was added with (its text, for an item added otherwise).
std::string ItemBytes(const QComboBox* comboBox, int index);

} // namespace platform
