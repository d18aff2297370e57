#include "TInputForm.h"

#include "Application.h"
#include "MessageDlg.h"
#include "WindowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace platform {

namespace {

qsizetype CodePoints(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++count;
        }
    }
    return count;
}

// Keeps the edit within a number of characters, counted as code points: of an insertion that
// would go beyond it only the leading part that fits stays, and no character is cut in two
// (QLineEdit's own limit counts UTF-16 units and may split a pair).
class LengthLimit : public QValidator {
public:
    LengthLimit(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength) {}

    State validate(QString& input, int& position) const override {
        qsizetype excess = CodePoints(input) - maxLength_;
        // What was just typed or pasted ends at the cursor: take it back from there.
        qsizetype end = std::clamp<qsizetype>(position, 0, input.size());
        while (excess > 0 && end > 0) {
            qsizetype start = end - 1;
            if (start > 0 && input[start].isLowSurrogate() && input[start - 1].isHighSurrogate()) {
                --start;
            }
            input.remove(start, end - start);
            end = start;
            --excess;
        }
        if (excess > 0) {
            // Nothing before the cursor to take back: the end goes.
            while (CodePoints(input) > maxLength_) {
                input.chop(input.size() > 1 && input.back().isLowSurrogate() ? 2 : 1);
            }
        }
        position = static_cast<int>(std::min<qsizetype>(end, input.size()));
        return Acceptable;
    }

private:
    int maxLength_;
};

} // namespace

TInputForm::TInputForm(const std::string& caption, const std::string& prompt,
                       const std::string& value, QWidget* parent)
    : TDialog(parent) {
    setWindowTitle(QString::fromStdString(caption));

    Prompt = new QLabel(QString::fromStdString(prompt), this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Prompt->setTextFormat(Qt::PlainText);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setValidator(new LengthLimit(MaxLength, Edit));
    Edit->setText(QString::fromStdString(value));
    Prompt->setBuddy(Edit);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("Annuler"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Enter in the edit presses "OK"; on a button it presses that button (auto-default).
    ButtonOK->setAutoDefault(true);
    ButtonOK->setDefault(true);
    ButtonCancel->setAutoDefault(true);
    SetCancelButton(ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(Edit);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Wide enough for an entry of some length, and for its caption.
    layout->addStrut(std::max(270, CaptionRoom(this)));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit->setFocus();
}

std::string TInputForm::Value() const {
    return Edit->text().toStdString();
}

void TInputForm::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    Edit->setFocus();
    Edit->selectAll();
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& value) {
    TInputForm form(caption, prompt, value);
    if (App().ShowModal(&form) == mrOk) {
        return form.Value();
    }
    return value;
}

} // namespace platform
