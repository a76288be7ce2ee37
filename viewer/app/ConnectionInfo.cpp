/*
 * Builds a dialog of caption and value rows and fills it from the main window. The constructor
 * lays out the widgets first, since the version text and refresh write into labels that setupUi
 * creates. refresh copies the window's current values at each call and keeps no link to them, so
 * it has to be called again to show a change. The window is read without a null check, so the
 * dialog needs a parent.
 */
#include "viewer/app/ConnectionInfo.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "viewer/app/LumikonWindow.h"
#include "viewer/app/ViewerVersion.h"

namespace lumikon {

// The word boundaries keep the match to whole numbers and take no width, so the whole match is the
// address itself: a desktop name that ends in a dotted address and ":1" gives the address without
// ":1". The expression is static, so it is compiled once.
QString connectionServerText(const QString& ipAddress, const QString& serverName) {
    if (!ipAddress.isEmpty()) return ipAddress;
    static const QRegularExpression address(QStringLiteral(R"(\b(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})\b)"));
    const QRegularExpressionMatch match = address.match(serverName);
    return match.hasMatch() ? match.captured(0) : serverName;
}

ConnectionInfo::ConnectionInfo(Lumikon* parent) : QDialog(parent), window_(parent) {
    setupUi();
    // Set after setupUi, which ends by setting another title; in the other order that one would
    // stay.
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags((windowFlags() | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowContextHelpButtonHint);
    // Set here and not in refresh, which returns early without a connection: the version shows
    // either way.
    version_->setText(QStringLiteral("%1.%2").arg(tr(kViewerVersion), QString::fromLatin1(kViewerBuild)));
    refresh();
    // Comes after the texts are set, so that the size follows them, within the limits of 580 to
    // 590 by 300 to 310 set in setupUi.
    adjustSize();
}

void ConnectionInfo::setupUi() {
    // A name given beforehand is kept.
    if (objectName().isEmpty()) setObjectName(QStringLiteral("ConnectionInfoClass"));
    resize(580, 300);
    setMinimumSize(580, 300);
    setMaximumSize(590, 310);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 20, 0, 0);

    auto* frameIcon = new QFrame(this);
    frameIcon->setObjectName(QStringLiteral("frameIcon"));
    frameIcon->setMinimumWidth(50);
    frameIcon->setMaximumWidth(55);
    auto* iconLayout = new QVBoxLayout(frameIcon);
    iconLayout->setObjectName(QStringLiteral("verticalLayout"));
    iconLayout->setSpacing(18);
    iconLayout->setContentsMargins(10, 0, 5, 0);
    auto* icon = new QLabel(frameIcon);
    icon->setObjectName(QStringLiteral("lblIcon"));
    icon->setMinimumSize(35, 35);
    icon->setMaximumSize(40, 40);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    icon->setPixmap(QPixmap(QStringLiteral(":/VNCImages/info.png")));
    iconLayout->addWidget(icon);
    // The expanding spacer takes the spare height and holds the icon at the top.
    iconLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addWidget(frameIcon, 0, 0);

    auto* frameInfo = new QFrame(this);
    frameInfo->setObjectName(QStringLiteral("frameInfo"));
    QFont small = frameInfo->font();
    small.setPointSize(7);
    frameInfo->setFont(small);
    auto* form = new QFormLayout(frameInfo);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    form->setHorizontalSpacing(6);
    // Only the bottom margin keeps the style's own value; the other three are fixed.
    form->setContentsMargins(2, 0, 4, form->contentsMargins().bottom());
    // The last argument of each row is the object name that valueLabel searches for, so callers
    // must spell it exactly as here.
    server_ = addInfoRow(form, 0, "lblServer", QStringLiteral("Server:"), "lbllServerValue");
    encoding_ = addInfoRow(form, 1, "lblEncoding", QStringLiteral("Encoding:"), "lblEncodingValue");
    protocol_ = addInfoRow(form, 2, "lblProtocol", QStringLiteral("Protocol:"), "lblProtocolValue");
    trueColor_ = addInfoRow(form, 3, "lblTrueColor", QStringLiteral("True Color:"), "lblTrueColorValue");
    // This value may run over more than one line, so it wraps and gets a minimum height of 40 in
    // place of the usual 20.
    trueColor_->setWordWrap(true);
    trueColor_->setMinimumHeight(40);
    pixel_ = addInfoRow(form, 4, "lblIPixel", QStringLiteral("Pixel:"), "lblPixelValue");
    resolution_ = addInfoRow(form, 5, "lblResolution", QStringLiteral("Resolution:"), "lblResolutionValue");
    version_ = addInfoRow(form, 6, "lblVersion", QStringLiteral("%1 Version:").arg(QStringLiteral("Norvex KVM Viewer")),
                          "lblVersionValue");
    grid->addWidget(frameInfo, 0, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("ConnInfoBottom"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(10, 5, 16, 20);
    // The spacer takes the spare width and pushes the button to the right edge.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(QStringLiteral("Ok"), bottom);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setMinimumHeight(34);
    ok->setMaximumHeight(34);
    buttons->addWidget(ok);
    // One row high and two columns wide, below both the icon and the values.
    grid->addWidget(bottom, 1, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &ConnectionInfo::onOkButton);
    setWindowTitle(QStringLiteral("ConnectionInfo"));
}

// Both labels are made without a parent. Setting them into the layout gives them to the widget it
// is installed on, which deletes them with itself, so the caller must not delete the returned
// label.
QLabel* ConnectionInfo::addInfoRow(QFormLayout* layout, int row, const char* captionName, const QString& caption,
                                   const char* valueName) {
    auto* captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QString::fromLatin1(captionName));
    QFont bold = captionLabel->font();
    bold.setWeight(QFont::Bold);
    captionLabel->setFont(bold);
    captionLabel->setMinimumWidth(205);
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* value = new QLabel;
    value->setObjectName(QString::fromLatin1(valueName));
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setMinimumHeight(20);
    layout->setWidget(row, QFormLayout::LabelRole, captionLabel);
    layout->setWidget(row, QFormLayout::FieldRole, value);
    return value;
}

// Searches the nested frames too; the result is null when no label bears the name.
QLabel* ConnectionInfo::valueLabel(const QString& objectName) const { return findChild<QLabel*>(objectName); }

void ConnectionInfo::refresh() {
    const QString resolution = window_->resolutionText();
    // An empty resolution stands for no completed connection. The test comes before the first
    // setText, so the rows are filled together or not at all.
    if (resolution.isEmpty()) return;
    protocol_->setText(window_->protocolVersion());
    encoding_->setText(window_->encodingName() + tr(" Encoding"));
    trueColor_->setText(window_->trueColor());
    pixel_->setText(QString::number(window_->bitsPerPixel()) + tr(" Bits Per Pixel"));
    resolution_->setText(resolution);
    server_->setText(connectionServerText(window_->ipAddress(), window_->serverName()));
}

// accept hides the dialog and records the accepted result. It must come first: closing a dialog
// that is still visible would reject it.
void ConnectionInfo::onOkButton() {
    accept();
    close();
}

}  // namespace lumikon
