// The "About" dialog: what the connection negotiated (server address,
// encoding and compression, protocol, colour format, bits per pixel,
// resolution) and the viewer's version, read from the main window.
#pragma once

#include <QDialog>

class QFormLayout;
class QLabel;

namespace lumikon {

class Lumikon;

class ConnectionInfo : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionInfo(Lumikon* parent);

    // Fills the values; leaves them as they are while no connection has completed.
    void refresh();

    QLabel* valueLabel(const QString& objectName) const;

private slots:
    void onOkButton();

private:
    void setupUi();
    QLabel* addInfoRow(QFormLayout* layout, int row, const char* captionName, const QString& caption,
                       const char* valueName);

    Lumikon* window_;
    QLabel* server_ = nullptr;
    QLabel* encoding_ = nullptr;
    QLabel* protocol_ = nullptr;
    QLabel* trueColor_ = nullptr;
    QLabel* pixel_ = nullptr;
    QLabel* resolution_ = nullptr;
    QLabel* version_ = nullptr;
};

// The server as the dialog shows it: the server's address text when there is
// one, else the first IPv4 address in the desktop name, else the whole name.
QString connectionServerText(const QString& ipAddress, const QString& serverName);

}  // namespace lumikon
