#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
namespace Ui {
class FormPassword;
}

// The access password dialog: one upper-case entry shown as asterisks, ended by Enter or by
// its close box, never by Esc.
class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);
    ~TFormPassword() override;

    QLabel* Label1;
    QLineEdit* EditPassword;
    QAction* ActionEnter;

    void ActionEnterExecute(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::FormPassword> ui_;
};

extern TFormPassword* FormPassword;
