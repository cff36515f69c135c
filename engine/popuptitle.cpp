/*
 * Builds a popup's title from its host, or a clipped address when it has none, followed by the
 * page's title. Both are stripped of control and format characters.
 */
#include "popuptitle.h"

#include <QUrl>

namespace PopupTitle {

QString withoutControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept += c;
    }
    return kept.simplified();
}

QString compose(const QUrl &url, const QString &pageTitle)
{
    QString origin = url.host(QUrl::FullyEncoded);
    if (origin.isEmpty()) {
        origin = url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        // A 75-character address keeps 59 characters plus an ellipsis, 60 in all.
        if (origin.size() > maxAddressChars)
            origin = origin.left(maxAddressChars - 1) + QChar(0x2026);
    }
    origin = withoutControls(origin);
    const QString title = withoutControls(pageTitle);
    return title.isEmpty() ? origin : origin + QStringLiteral(" \u2013 ") + title;
}

} // namespace PopupTitle
