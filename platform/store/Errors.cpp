/*
 * Sorts store errors into passing and lasting ones, and packs several validation errors into one.
 * Errors are nested in user info as variant maps, so errorToMap and errorFromMap must use the same
 * four keys. appendValidationError builds the combined error one failure at a time, and
 * detailedErrors takes it apart again.
 */
#include "platform/store/Errors.h"

#include <sqlite3.h>

namespace store {

bool isPassingFailure(const fnd::Error& error)
{
    if (error.domain != kErrorDomain || !error.userInfo.contains(kSqliteCodeKey))
        return false;
    // SQLite's extended result codes keep the primary code in the low byte. SQLITE_IOERR_WRITE is
    // 778, and 778 & 0xff is 10, SQLITE_IOERR, so it counts as passing too.
    switch (error.userInfo.value(kSqliteCodeKey).toInt() & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

fnd::Error makeError(int code, const QString& description, QVariantMap userInfo)
{
    return fnd::Error(kErrorDomain, code, description, std::move(userInfo));
}

QVariantMap errorToMap(const fnd::Error& error)
{
    return QVariantMap{{QStringLiteral("domain"), error.domain},
                       {QStringLiteral("code"), error.code},
                       {QStringLiteral("description"), error.description},
                       {QStringLiteral("userInfo"), error.userInfo}};
}

// A missing key is no failure: it leaves an empty text, code 0 or an empty user info.
fnd::Error errorFromMap(const QVariantMap& map)
{
    return fnd::Error(map.value(QStringLiteral("domain")).toString(), map.value(QStringLiteral("code")).toInt(),
                      map.value(QStringLiteral("description")).toString(),
                      map.value(QStringLiteral("userInfo")).toMap());
}

// The first error is kept as it is; the second turns `pending` into a combined one. The newest
// goes first: adding A, B, then C leaves C, B, A.
void appendValidationError(std::optional<fnd::Error>& pending, const fnd::Error& added)
{
    if (!pending) {
        pending = added;
        return;
    }
    QVariantList details{errorToMap(added)};
    QVariantMap userInfo;
    if (pending->domain == kErrorDomain && pending->code == ErrorCode::ValidationMultipleErrors) {
        // Starting from the old user info keeps its other entries; only the list of details is
        // replaced below.
        userInfo = pending->userInfo;
        details += pending->userInfo.value(kDetailedErrorsKey).toList();
    } else {
        details.append(errorToMap(*pending));
    }
    userInfo.insert(kDetailedErrorsKey, details);
    pending = makeError(ErrorCode::ValidationMultipleErrors,
                        QStringLiteral("Multiple validation errors occurred."), userInfo);
}

// Empty for an error that is not a combined one, so a caller must then use the error itself.
std::vector<fnd::Error> detailedErrors(const fnd::Error& error)
{
    std::vector<fnd::Error> out;
    if (error.domain != kErrorDomain || error.code != ErrorCode::ValidationMultipleErrors)
        return out;
    for (const QVariant& v : error.userInfo.value(kDetailedErrorsKey).toList())
        out.push_back(errorFromMap(v.toMap()));
    return out;
}

} // namespace store
