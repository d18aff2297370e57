/*
 * Builds a message window from a list of button kinds, and maps those kinds to captions and modal
 * results and the dialog types to a caption and an icon. The constructor first creates the buttons
 * and records them in buttons_, then searches that list for the one Esc should press, and lays
 * everything out last. A click ends the dialog with the result of its button's kind.
 */
#include "TMessageForm.h"

#include "WindowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

namespace {

QString ButtonCaption(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return QStringLiteral("&Oui");
    case TMsgDlgBtn::mbNo:
        return QStringLiteral("&Non");
    case TMsgDlgBtn::mbOK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
        return QStringLiteral("Annuler");
    }
    return {};
}

int ButtonResult(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    }
    return mrNone;
}

QStyle::StandardPixmap IconPixmap(TMessageForm::Icon icon) {
    switch (icon) {
    case TMessageForm::Icon::Stop:
        return QStyle::SP_MessageBoxCritical;
    case TMessageForm::Icon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TMessageForm::Icon::Information:
        return QStyle::SP_MessageBoxInformation;
    case TMessageForm::Icon::Question:
    case TMessageForm::Icon::None:
        break;
    }
    // None shares this picture only nominally: the constructor makes no image label for it.
    return QStyle::SP_MessageBoxQuestion;
}

} // namespace

QString DisplayText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // CR LF pairs go first. Were lone CRs replaced before them, "a\r\nb" would become "a\n\nb" and
    // show an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TMessageForm::TMessageForm(const std::string& caption, Icon icon, const std::string& text,
                           std::initializer_list<TMsgDlgBtn> buttons, QWidget* parent)
    : TDialog(parent), icon_(icon), text_(text) {
    setWindowTitle(QString::fromStdString(caption));

    auto* body = new QHBoxLayout;
    if (icon != Icon::None) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(
            style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(size, size));
        picture->setAlignment(Qt::AlignTop);
        body->addWidget(picture);
    }
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("Message"));
    // Without this, QLabel guesses the format, and a text that looks like HTML would be rendered
    // as markup.
    message->setTextFormat(Qt::PlainText);
    message->setText(DisplayText(text));
    body->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (TMsgDlgBtn kind : buttons) {
        auto* button = new QPushButton(ButtonCaption(kind), this);
        // Enter presses the button that has the focus, and the default frame follows it.
        button->setAutoDefault(true);
        if (first) {
            button->setDefault(true);
            button->setFocus();
            first = false;
        }
        // Captured by value in the click handler, which runs long after this loop has ended.
        const int result = ButtonResult(kind);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons_.emplace_back(kind, button);
    }
    // Runs once buttons_ is filled, as Button searches it. Button gives null for a kind that is
    // absent, so the next one is tried: with Yes and No, No takes Esc. With Yes alone no cancel
    // button is set, and Esc is left to TDialog's handling.
    for (TMsgDlgBtn kind : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
        if (CancelButton() == nullptr) {
            SetCancelButton(Button(kind));
        }
    }
    for (const auto& entry : buttons_) {
        row->addWidget(entry.second);
    }
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(row);
    // Wide enough for its caption, as a desktop message box is, however short its text.
    layout->addStrut(CaptionRoom(this));
    // The window keeps to the layout's size hint and the user cannot resize it, so a minimum width
    // has to come from within the layout, as the strut above does.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Null when the window has no such button; if a kind was given twice, the first one is returned.
// The button belongs to the window and goes with it.
QPushButton* TMessageForm::Button(TMsgDlgBtn button) const {
    for (const auto& entry : buttons_) {
        if (entry.first == button) {
            return entry.second;
        }
    }
    return nullptr;
}

TMessageKind MessageKind(TMsgDlgType type, const std::string& customCaption) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return {"Avertissement", TMessageForm::Icon::Warning};
    case TMsgDlgType::mtError:
        return {"Erreur", TMessageForm::Icon::Stop};
    case TMsgDlgType::mtInformation:
        return {"Information", TMessageForm::Icon::Information};
    case TMsgDlgType::mtConfirmation:
        return {"Confirmation", TMessageForm::Icon::Question};
    case TMsgDlgType::mtCustom:
        break;
    }
    // customCaption is used for this kind only; the others ignore it.
    return {customCaption, TMessageForm::Icon::None};
}

} // namespace platform
