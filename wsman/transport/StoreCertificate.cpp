/*
 * Holds one exporter for the whole process, empty until one is set.
 */
#include "wsman/transport/StoreCertificate.h"

namespace pelk {
namespace {
StoreCertificateExporter& exporterSlot()
{
    // Built on first use, so static initialisation order does not matter.
    static StoreCertificateExporter exporter;
    return exporter;
}
}  // namespace

void setStoreCertificateExporter(StoreCertificateExporter exporter) { exporterSlot() = std::move(exporter); }

const StoreCertificateExporter& storeCertificateExporter() { return exporterSlot(); }

}  // namespace pelk
