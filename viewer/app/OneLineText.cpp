#include "viewer/app/OneLineText.h"

namespace lumikon {

namespace {

// What the libraries say is cut to a readable length.
constexpr qsizetype kPartLimit = 300;

}  // namespace

QString oneLineText(QString text) {
    text = text.simplified();
    for (QChar& c : text) {
        if (!c.isPrint()) c = QLatin1Char('?');
    }
    if (text.size() > kPartLimit) text = text.left(kPartLimit) + QStringLiteral("...");
    return text;
}

}  // namespace lumikon
