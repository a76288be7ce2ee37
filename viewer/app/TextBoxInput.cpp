/*
 * Lets the user type a text and hands it out whole through sendText when OK is pressed. The
 * constructor builds the widgets and then wires the buttons. Both buttons clear the edit and close
 * the dialog, so it comes up empty when it is shown again.
 */
#include "viewer/app/TextBoxInput.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextEdit>

namespace lumikon {

TextBoxInput::TextBoxInput(QWidget* parent) : QDialog(parent) {
    setupUi();
    setWindowTitle(QStringLiteral("TextBox"));
    setWindowFlags((windowFlags() | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowContextHelpButtonHint);
    // setupUi has to run before this, since buttons_ is null until then.
    connect(buttons_, &QDialogButtonBox::accepted, this, &TextBoxInput::onOkButton);
    connect(buttons_, &QDialogButtonBox::rejected, this, &TextBoxInput::onCancelButton);
    adjustSize();
}

void TextBoxInput::setupUi() {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("TextBoxInput"));
    resize(400, 300);
    auto* label = new QLabel(QStringLiteral("Send Text to Target"), this);
    label->setObjectName(QStringLiteral("label"));
    // No layout manages the children, so their positions are fixed in pixels.
    label->setGeometry(60, 30, 281, 20);
    QFont font(QStringLiteral("Sitka Text"), 16);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    label->setFrameShape(QFrame::NoFrame);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    edit_ = new QTextEdit(this);
    edit_->setObjectName(QStringLiteral("textEdit"));
    edit_->setGeometry(60, 90, 281, 131);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons_->setObjectName(QStringLiteral("buttonBox"));
    buttons_->setGeometry(30, 240, 341, 32);
    // The constructor replaces this title as soon as setupUi returns.
    setWindowTitle(QStringLiteral("Dialog"));
}

// Line breaks included: the whole text goes out in one signal.
void TextBoxInput::onOkButton() {
    // Has to come before the clear, which empties the edit.
    emit sendText(edit_->toPlainText());
    edit_->clear();
    close();
}

void TextBoxInput::onCancelButton() {
    edit_->clear();
    close();
}

}  // namespace lumikon
