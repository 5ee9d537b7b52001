#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

namespace app_test {

// The archive's answers to a test's requests, counted by kind.
class ArchiveAnswers : public QXArchiveAPIDelegate {
public:
    int received = 0;
    int failed = 0;
    int deleted = 0;
    void AOLDataReceived() override { ++received; }
    void AOLDataNotReceived() override { ++failed; }
    void AOLDataDeleted() override { ++deleted; }
};

} // namespace app_test
