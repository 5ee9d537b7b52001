#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"

QString objectForHeaderField(const net::HttpResponse& response, const QString& field)
{
    for (const auto& [name, value] : response.allHeaderFields()) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            QString joined = response.valueForHTTPHeaderField(field);
            if (joined.isNull())
                joined = QLatin1StringView("");
            return joined;
        }
    }
    return {};
}
