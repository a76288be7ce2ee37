/*
 * Builds the bar's buttons and menus and turns clicks into signals: key choices pass through
 * emitKey, which drops them until the window's desktop has started, while capture, connection
 * information and text input go straight out. connected_ decides through onconnectionStatusChanged
 * whether the key items are enabled. The bar filters its own events to drag itself and to fade;
 * dragging_ separates a drag from a plain hover, and autoHide_, switched by the pin, decides what
 * happens when the pointer leaves. The buttons must exist before onconnectionStatusChanged runs,
 * since it uses them unchecked.
 */
#include "viewer/app/RemoteToolBar.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "viewer/app/LumikonWindow.h"

namespace lumikon {

namespace {

using NorvexViewerGlobals::SpecialKeyCodes;

constexpr QSize kToolbarIconSize(32, 32);
// Nearly transparent rather than hidden: a hidden widget gets no Enter event, and eventFilter
// relies on one to bring the bar back.
constexpr qreal kFadedOpacity = 0.01;

const char* const kPinIcon = ":/VNCImages/enabled_state/ic_pin_enabled.svg";
const char* const kUnpinIcon = ":/VNCImages/enabled_state/ic_unpin_enabled.svg";

struct ToolbarKeyEntry {
    const char* text;  // null: a separator
    // For a separator the key is a filler that buildOtherKeys skips without reading.
    SpecialKeyCodes key;
};

// The other-keys menu below its "TextBox" entry, top to bottom.
const ToolbarKeyEntry kOtherKeyEntries[] = {
    {"Esc", SpecialKeyCodes::Esc},          {"Enter", SpecialKeyCodes::Enter},
    {nullptr, SpecialKeyCodes::Ctrl},       {"Home", SpecialKeyCodes::Home},
    {"End", SpecialKeyCodes::End},          {"PageUp", SpecialKeyCodes::PageUp},
    {"PageDown", SpecialKeyCodes::PageDown}, {"Delete", SpecialKeyCodes::Delete},
    {"Backspace", SpecialKeyCodes::Backspace}, {nullptr, SpecialKeyCodes::Ctrl},
    {"Left", SpecialKeyCodes::Left},        {"Right", SpecialKeyCodes::Right},
    {"Up", SpecialKeyCodes::Up},            {"Down", SpecialKeyCodes::Down},
    {nullptr, SpecialKeyCodes::Ctrl},       {"Ctrl-Esc", SpecialKeyCodes::CtrlEsc},
    {"Alt+F4", SpecialKeyCodes::AltF4},
};

}  // namespace

RemoteToolBar::RemoteToolBar(const QString& title, Lumikon* parent) : QToolBar(title, parent), window_(parent) {
    setWindowTitle(title);
    setObjectName(title);
    setFloatable(true);
    setMovable(true);
    setMouseTracking(true);
    setIconSize(kToolbarIconSize);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    pinAction_ = addAction(QIcon(kPinIcon), QStringLiteral("Pin the menu bar"));
    pinAction_->setToolTip(QStringLiteral("Unpin the menu bar"));
    connect(pinAction_, &QAction::triggered, this, &RemoteToolBar::onPinAction);
    addSeparator();
    buildFunctionKeys();
    buildOtherKeys();
    ctrlAltDelAction_ = addAction(QStringLiteral("Ctrl+Alt+Del"));
    connect(ctrlAltDelAction_, &QAction::triggered, this, &RemoteToolBar::onCtrlAltDeleteAction);
    addSeparator();
    captureAction_ = addAction(QIcon(":/VNCImages/enabled_state/ic_screenshot_enabled.svg"),
                               QStringLiteral("Screen Capture"));
    connect(captureAction_, &QAction::triggered, this, &RemoteToolBar::captureScreen);
    aboutAction_ = addAction(QIcon(":/VNCImages/enabled_state/ic_info_enabled.svg"), QStringLiteral("About"));
    if (QWidget* button = widgetForAction(aboutAction_)) button->setObjectName(QStringLiteral("ConnInfo"));
    connect(aboutAction_, &QAction::triggered, this, &RemoteToolBar::showConnectionInfo);

    connect(this, &RemoteToolBar::connectionStatusChanged, this, &RemoteToolBar::onconnectionStatusChanged);
    installEventFilter(this);
    adjustSize();
    // connected_ starts false and setConnected ignores an unchanged value, so the disabled look
    // has to be set here once, after the buttons exist.
    onconnectionStatusChanged();
}

void RemoteToolBar::buildFunctionKeys() {
    functionMenu_ = new QMenu(QStringLiteral("Function Keys"), this);
    functionMenu_->setObjectName(tr("funcKeyMenu"));
    for (int n = 0; n < 12; ++n) {
        // Needs F1 to F12 to be consecutive in SpecialKeyCodes: n = 0 gives F1 and n = 11 gives
        // F12, matching the label made from n + 1.
        const auto key = static_cast<SpecialKeyCodes>(static_cast<int>(SpecialKeyCodes::F1) + n);
        QAction* entry = functionMenu_->addAction(QStringLiteral("F%1").arg(n + 1));
        connect(entry, &QAction::triggered, this, [this, key] { emitKey(key); });
    }
    functionButton_ = new QPushButton(this);
    functionButton_->setObjectName(QStringLiteral("funcmenubutton"));
    functionButton_->setToolTip(QStringLiteral("Function Keys"));
    functionButton_->setIconSize(kToolbarIconSize);
    functionButton_->setMenu(functionMenu_);
    addWidget(functionButton_);
}

void RemoteToolBar::buildOtherKeys() {
    otherMenu_ = new QMenu(QStringLiteral("Other Keys"), this);
    QAction* textBox = otherMenu_->addAction(QStringLiteral("TextBox"));
    connect(textBox, &QAction::triggered, this, &RemoteToolBar::showTextBoxInput);
    for (const ToolbarKeyEntry& entry : kOtherKeyEntries) {
        if (entry.text == nullptr) {
            otherMenu_->addSeparator();
            continue;
        }
        const SpecialKeyCodes key = entry.key;
        QAction* action = otherMenu_->addAction(QString::fromLatin1(entry.text));
        connect(action, &QAction::triggered, this, [this, key] { emitKey(key); });
    }
    otherButton_ = new QPushButton(this);
    otherButton_->setObjectName(QStringLiteral("OtherFuncKeys"));
    otherButton_->setToolTip(QStringLiteral("Other Keys"));
    otherButton_->setIconSize(kToolbarIconSize);
    otherButton_->setMenu(otherMenu_);
    addWidget(otherButton_);
}

void RemoteToolBar::emitKey(SpecialKeyCodes key) {
    if (window_ != nullptr && window_->isDesktopInitialised()) emit sendSpecialKeys(key);
}

void RemoteToolBar::setConnected(bool connected) {
    if (connected == connected_) return;
    connected_ = connected;
    onconnectionStatusChanged();
}

// Stores the limits for mouseMoveEvent; the bar does not move until the next drag.
void RemoteToolBar::setOffsets(int xMargin, int yOffset) {
    xMargin_ = xMargin;
    yOffset_ = yOffset;
}

void RemoteToolBar::onCtrlAltDeleteAction() {
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Norvex KVM Viewer"),
                         QStringLiteral("Do you want to send Ctrl + Alt + Del?"),
                         QMessageBox::Ok | QMessageBox::Cancel, parentWidget());
    question.setWindowFlags(question.windowFlags() | Qt::Dialog | Qt::WindowTitleHint);
    // exec waits in its own event loop and the session may change meanwhile, but emitKey checks
    // the window after the answer, so a desktop that is not ready gets nothing. Closing the box
    // counts as Cancel.
    if (question.exec() == QMessageBox::Ok) emitKey(SpecialKeyCodes::CtrlAltDel);
}

void RemoteToolBar::onPinAction() {
    // The counter starts at 1 with the bar pinned, so odd means pinned now: the first click (1)
    // unpins and leaves 2, the second (2) pins again and leaves 3. The tooltip names what the next
    // click will do.
    if (pinCounter_ % 2 == 1) {
        setFade(kFadedOpacity);
        pinAction_->setIcon(QIcon(kUnpinIcon));
        if (QWidget* button = widgetForAction(pinAction_)) {
            QPalette palette = button->palette();
            palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent, Qt::SolidPattern));
            button->setPalette(palette);
        }
        pinAction_->setToolTip(QStringLiteral("Pin the menu bar"));
        autoHide_ = true;
    } else {
        pinAction_->setIcon(QIcon(kPinIcon));
        setFade(1.0);
        pinAction_->setToolTip(QStringLiteral("Unpin the menu bar"));
        setMovable(true);
        autoHide_ = false;
    }
    ++pinCounter_;
}

// Shows connected_ on the key items; pin, capture and about stay usable without a connection.
// Callers must set connected_ first.
void RemoteToolBar::onconnectionStatusChanged() {
    const bool on = connected_;
    functionButton_->setIcon(QIcon(on ? ":/VNCImages/enabled_state/ic_function_enabled.svg"
                                      : ":/VNCImages/disabled_state/ic_function_disabled.svg"));
    functionButton_->setEnabled(on);
    otherButton_->setIcon(QIcon(on ? ":/VNCImages/enabled_state/ic_otherkeys_enabled.svg"
                                   : ":/VNCImages/disabled_state/ic_otherkeys_disabled.svg"));
    otherButton_->setEnabled(on);
    ctrlAltDelAction_->setIcon(QIcon(on ? ":/VNCImages/enabled_state/ic_altctrldel_enabled.svg"
                                        : ":/VNCImages/disabled_state/ic_altctrldel_disabled.svg"));
    ctrlAltDelAction_->setEnabled(on);
    // Qt does not re-apply style sheet rules by itself when a property such as Connected changes;
    // taking the style off and putting it on again makes it read the bar afresh.
    style()->unpolish(this);
    style()->polish(this);
}

void RemoteToolBar::setFade(qreal opacity) {
    setWindowOpacity(opacity);
    repaint();
}

bool RemoteToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this) return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            dragging_ = true;
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        case QEvent::MouseMove:
            // Handled here and stopped: passed on, the event would reach mouseMoveEvent a second
            // time and QToolBar's own drag code as well.
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Enter:
            // Full opacity even when unpinned; autoHide_ is left as it is, so the bar fades again
            // on leaving.
            setFade(1.0);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            if (autoHide_) {
                setWindowOpacity(kFadedOpacity);
            } else {
                setVisible(true);
                setWindowOpacity(1.0);
            }
            break;
        case QEvent::HoverEnter:
            setWindowOpacity(1.0);
            break;
        case QEvent::HoverMove:
            setVisible(true);
            setFade(1.0);
            break;
        default:
            break;
    }
    return false;
}

// The toolbar slides along the top of the window at a fixed height, its
// left edge following the pointer within the window's margins.
void RemoteToolBar::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking delivers moves with no button down; those just make the bar opaque.
    if (!dragging_) {
        setWindowOpacity(1.0);
        return;
    }
    QPoint next = event->globalPosition().toPoint();
    const QWidget* parent = parentWidget();
    const QPoint origin = parent != nullptr ? parent->pos() : QPoint();
    const int parentWidth = parent != nullptr ? parent->width() : 0;
    // With the window at x = 100, 1000 wide, a margin of 20 and a bar 300 wide, left is 120 and
    // right is 100 + 1000 - 20 - 300 = 780: a pointer at 900 puts the bar's left edge at 780, one
    // at 50 puts it at 120.
    const int left = origin.x() + xMargin_;
    const int right = origin.x() + parentWidth - xMargin_ - width();
    if (next.x() < left)
        next.setX(left);
    else if (next.x() > right)
        next.setX(right);
    // The pointer's height is discarded, so a drag cannot pull the bar down from its line.
    next.setY(origin.y() + yOffset_);
    position_ = next;
    move(next);
    repaint();
}

}  // namespace lumikon
