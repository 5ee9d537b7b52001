#pragma once

#include <QtGlobal>

// A contact as the contact-list packets carry it. The stored contact model answers both.
class QXContactListContact {
public:
    virtual ~QXContactListContact() = default;

    // The contact's QX number; 0 when it has none.
    virtual qint32 qxNumber() const = 0;
    // The contact-type bits: 0x01 always, 0x02 friend, 0x04 blocked, 0x40 no archive. Only the
    // low byte travels.
    virtual qint32 contactType() const = 0;
};
