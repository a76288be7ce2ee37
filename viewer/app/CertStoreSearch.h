// The search of the user's certificate store for a certificate whose
// template is one of the given names. This build carries no store, so every
// search finds nothing; the store search of the SSH certificate work plugs in
// here.
#pragma once

#include <QStringList>

#include "viewer/app/CertAuthConfig.h"

namespace lumikon {

CertStoreMatch findCertificateByTemplates(const QStringList& templateNames, const QString& storeName);

}  // namespace lumikon
