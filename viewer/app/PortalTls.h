// How the viewer's requests to the portal are secured: the system's
// certificate authorities, plus those of the file that LUMIKON_PORTAL_CA
// names (a portal whose certificate comes from a private CA), with normal
// verification of the chain and the host name. Redirects are followed only
// on the same host, so no header reaches another one.
#pragma once

#include <QNetworkRequest>

namespace lumikon {

// The environment variable naming a PEM file of further trusted CAs.
inline constexpr char kPortalCaVariable[] = "LUMIKON_PORTAL_CA";

// A portal that never answers must not hold the end of the program forever.
inline constexpr int kPortalRequestTimeoutMs = 30000;

QNetworkRequest portalRequest(const QUrl& url);

}  // namespace lumikon
