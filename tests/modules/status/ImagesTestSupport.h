/*
 * Gives image controller tests a working controller and a listener whose log compares as a plain
 * list of strings. SetUp() picks the data root and the extra CA file, starts the HTTPS fixture,
 * then puts the service and the controller on it, so each step finds what it needs. A test makes
 * requests through the controller, moves time with advance() and reads the outcome from heard,
 * downloads() and filesUnderRoot().
 */
#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "modules/status/QXImageController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Screen.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace qxtest {

// A listener that writes down what it hears: "finish", "fail" or "fail:<domain>:<code>".
class RecordingImageListener : public QXImageControllerListener {
public:
    // With false, an error goes to the base class's own handling, so a test can see what a
    // listener without the error override would hear.
    explicit RecordingImageListener(bool takesError = true) : takesError_(takesError) {}
    QStringList heard;

    void imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) override
    {
        heard << QStringLiteral("finish");
    }
    void imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) override
    {
        heard << QStringLiteral("fail");
    }
    void imageControllerDidFailRequestWithError(QXImageControllerInterface* controller,
                                                const std::shared_ptr<QXImageRequest>& request,
                                                const fnd::Error& error) override
    {
        if (!takesError_)
            return QXImageControllerListener::imageControllerDidFailRequestWithError(controller, request, error);
        heard << QStringLiteral("fail:%1:%2").arg(error.domain).arg(error.code);
    }

private:
    bool takesError_;
};

// A data root of its own, the loopback picture services over verified TLS, a manual clock and
// a screen of scale 1.
class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp() here, and gtest then skips the test body.
        ASSERT_TRUE(root.isValid());
        fnd::paths::setDataRoot(root.path());
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        ui::Screen::mainScreen().setScale(1);
        fixture = peer::WebServiceFixture::https();
        service = std::make_unique<peer::ImageService>(*fixture);
        controller = freshController();
    }
    // The main screen is shared by the whole process, so a scale changed by one test must not
    // reach the next.
    void TearDown() override { ui::Screen::mainScreen().setScale(1); }

    // A controller as a new process makes it, on the same files.
    std::shared_ptr<QXImageController> freshController() const
    {
        auto made = std::make_shared<QXImageController>();
        // The address is copied into the lambda, so the source holds no reference to the fixture.
        const QString server = fixture->url(QStringLiteral("/avatars")).toString();
        made->setAvatarsDownloadServerSource([server] { return server; });
        return made;
    }

    QUrl url(const char* path) const { return fixture->url(QString::fromLatin1(path)); }
    int downloads(const char* path) const { return int(fixture->requestsForPath(QString::fromLatin1(path)).size()); }

    void advance(double seconds)
    {
        // duration_cast is explicit because seconds come as a double; a fraction finer than the
        // target's tick is cut off.
        clock->advance(std::chrono::duration_cast<fnd::Duration>(std::chrono::duration<double>(seconds)));
    }

    // Every file under the data root but the preferences, relative to it, sorted.
    QStringList filesUnderRoot() const
    {
        QStringList files;
        // Hidden and System bring in dot files too; directories themselves are not listed.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(root.path()).relativeFilePath(it.next());
            if (!file.startsWith(QLatin1String("Library/Preferences/")))
                files << file;
        }
        // QDirIterator promises no order, so sorting makes the list comparable.
        files.sort();
        return files;
    }

    // Declared first and so destroyed last: the directory outlives the members below.
    QTemporaryDir root;
    fnd::ScopedManualClock clock;
    std::unique_ptr<peer::WebServiceFixture> fixture;
    std::unique_ptr<peer::ImageService> service;
    std::shared_ptr<QXImageController> controller;
};

} // namespace qxtest
