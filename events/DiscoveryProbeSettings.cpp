/*
 * Copies the discover options into the settings used for probing.
 */
#include "events/DiscoveryProbeSettings.h"

namespace vantrel {

// The skip flag is turned round: skipCertificateCheck true gives verify 0. passwordEncrypted and
// certStoreAuth become 1 when set, and the password is duplicated through its own copy().
DiscoveryProbeSettings::DiscoveryProbeSettings(const CCmdOption& options)
    : timeout(options.timeout),
      verify(options.skipCertificateCheck ? 0 : 1),
      certificateFile(options.certificateFile),
      caCertFile(options.caCertFile),
      clientCertFile(options.clientCertFile),
      clientKeyFile(options.clientKeyFile),
      user(options.user),
      password(options.password.copy()),
      authMethod(options.authType),
      protectedPassword(options.passwordEncrypted ? 1 : 0),
      certStoreAuth(options.certStoreAuth ? 1 : 0),
      certSerial(options.certSerial),
      certOids(options.certOids),
      jsonMode(options.jsonMode) {}

}  // namespace vantrel
