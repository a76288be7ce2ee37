// The search of the user's certificate store for a certificate whose
// template is one of the given names, in the viewer's terms.
#pragma once

#include <QStringList>

#include "viewer/app/CertAuthConfig.h"

namespace lumikon {

// The store is the user's personal store ("MY").
CertStoreMatch findCertificateByTemplates(const QStringList& templateNames);

}  // namespace lumikon
