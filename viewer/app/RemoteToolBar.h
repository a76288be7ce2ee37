// The viewer's floating toolbar: the keys the local keyboard cannot send
// (function keys, navigation keys, Ctrl+Esc, Alt+F4, Ctrl+Alt+Del after a
// question), screen capture, connection information and text input. It
// slides along the top of the window, fades out when unpinned, and greys its
// key items while the connection is not ready. It sends nothing itself: the
// window connects its signals.
#pragma once

#include <QPoint>
#include <QToolBar>

#include "viewer/app/SpecialKeys.h"

class QAction;
class QMenu;
class QPushButton;

namespace lumikon {

class Lumikon;

class RemoteToolBar : public QToolBar {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ isConnected WRITE setConnected)
public:
    RemoteToolBar(const QString& title, Lumikon* parent);

    bool isConnected() const { return connected_; }
    void setConnected(bool connected);
    void setOffsets(int xMargin, int yOffset);
    bool isAutoHide() const { return autoHide_; }

    // The items, for the window's tests and for the layout.
    QAction* pinAction() const { return pinAction_; }
    QAction* ctrlAltDelAction() const { return ctrlAltDelAction_; }
    QAction* captureAction() const { return captureAction_; }
    QAction* aboutAction() const { return aboutAction_; }
    QPushButton* functionKeysButton() const { return functionButton_; }
    QPushButton* otherKeysButton() const { return otherButton_; }
    QMenu* functionKeysMenu() const { return functionMenu_; }
    QMenu* otherKeysMenu() const { return otherMenu_; }

signals:
    void sendSpecialKeys(NorvexViewerGlobals::SpecialKeyCodes keycodes);
    void captureScreen();
    void showConnectionInfo();
    void showTextBoxInput();
    void connectionStatusChanged();

public slots:
    void onCtrlAltDeleteAction();
    void onPinAction();
    void onconnectionStatusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildFunctionKeys();
    void buildOtherKeys();
    // The menu entries: they send only once the remote desktop has started.
    void emitKey(NorvexViewerGlobals::SpecialKeyCodes key);
    void setFade(qreal opacity);

    Lumikon* window_;
    QAction* pinAction_ = nullptr;
    QMenu* functionMenu_ = nullptr;
    QPushButton* functionButton_ = nullptr;
    QMenu* otherMenu_ = nullptr;
    QPushButton* otherButton_ = nullptr;
    QAction* ctrlAltDelAction_ = nullptr;
    QAction* captureAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    int pinCounter_ = 1;
    bool autoHide_ = false;
    bool dragging_ = false;
    QPoint position_;
    int xMargin_ = 0;
    int yOffset_ = 0;
    bool connected_ = false;
};

}  // namespace lumikon
