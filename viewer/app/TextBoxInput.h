// The "TextBox" dialog: a text typed locally goes to the remote desktop as
// key events, one character after the other.
#pragma once

#include <QDialog>

class QTextEdit;
class QDialogButtonBox;

namespace lumikon {

class TextBoxInput : public QDialog {
    Q_OBJECT
public:
    explicit TextBoxInput(QWidget* parent);

    QTextEdit* textEdit() const { return edit_; }
    QDialogButtonBox* buttonBox() const { return buttons_; }

signals:
    void sendText(QString text);

private slots:
    void onOkButton();
    void onCancelButton();

private:
    void setupUi();

    QTextEdit* edit_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace lumikon
