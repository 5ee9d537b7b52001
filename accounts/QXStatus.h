#pragma once

#include <QString>
#include <QtGlobal>

// Status words as text for logs.
class QXStatus {
public:
    QXStatus() = delete;

    // "0x4:STATUS_AVAIL_DESCR"; "status code unknown value" after the colon for codes without
    // a name.
    static QString statusCodeDebugDescription(qint32 code);
    // "0x4400: STATUS_DONT_FORCE_STATUS_FLAG STATUS_DESCR_FLAG"; "0x0: -"; bits without a name
    // follow as " unknown flags: 0x…".
    static QString statusFlagsDebugDescription(quint32 flags);
    // The same over the capability word (" unknown capabilities: 0x…").
    static QString statusCapabilitiesDebugDescription(quint32 capabilities);
};
