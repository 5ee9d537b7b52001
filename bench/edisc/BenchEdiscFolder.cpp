// A folder of 10,000 entries as the e-disc service answers it (the folder's entry in
// "X-Qxed-Metadata", the children in the JSON body) through the e-disc handler and the
// manager's fileList: parse, child paths, order (folders, flagged, names), cache write. The plain
// side reads the same bytes with QJsonDocument, makes each child's path as a plain string,
// sorts with std::sort and a QCollator and writes the result with QJsonDocument::toJson into a
// QSaveFile. Each round times both sides in turn; the median of the rounds' ratios (ours /
// plain) is printed as "ratio X.XX".
#include "bench/PairedRatio.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "platform/foundation/Paths.h"
#include "platform/net/HttpResponse.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Also the count that main demands of both sides before it prints a ratio.
constexpr int kEntries = 10000;

// The body and the headers go together: the children are in the first, the folder's own entry in
// the second, and the handler is given both.
struct Answer {
    QByteArray body;
    net::HttpResponse response;
};

Answer folderAnswer()
{
    QJsonArray children;
    for (int i = 0; i < kEntries; ++i) {
        // Names in no order, a tenth folders, a few flagged.
        const int n = (i * 7919) % kEntries;
        // 7919 shares no factor with 10,000, so n takes each value from 0 to 9,999 once and no two
        // names are alike: i = 1 gives 7919, i = 2 gives 15838 % 10000 = 5838. An entry count
        // divisible by 7919 would repeat names.
        QJsonObject child{{QStringLiteral("name"), QStringLiteral("Plik %1 zdjęcie.jpg").arg(n)},
                          {QStringLiteral("node_type"), i % 10 == 0 ? QStringLiteral("folder") : QStringLiteral("file")},
                          {QStringLiteral("inode"), QString::number(100000 + i)},
                          {QStringLiteral("mod_revision"), 3},
                          {QStringLiteral("rec_mod_revision"), 4},
                          {QStringLiteral("mod_type"), QStringLiteral("add")},
                          {QStringLiteral("mod_time"), QString::number(1700000000 + n)},
                          {QStringLiteral("file_size"), QString::number(1000 + n)},
                          {QStringLiteral("content_type"), QStringLiteral("image/jpeg")}};
        // Gives 104 flagged entries (i = 0, 97, ... 9991); those at multiples of 970 are folders
        // too, so both kinds have flagged ones to order.
        if (i % 97 == 0)
            child.insert(QStringLiteral("flags"), QJsonArray{QStringLiteral("public")});
        children.append(child);
    }
    // The name, type and inode are those of the dictionary the fixture asks with, so the answer
    // describes the folder requested.
    const QJsonObject folder{{QStringLiteral("name"), QStringLiteral("Zdjęcia")},
                             {QStringLiteral("node_type"), QStringLiteral("folder")},
                             {QStringLiteral("inode"), QStringLiteral("42")}};
    // The header's JSON is percent-encoded because the folder's name is not ASCII; once encoded it
    // is plain ASCII, so fromLatin1 loses nothing.
    Answer answer{QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("children"), children}}}})
                      .toJson(QJsonDocument::Compact),
                  net::HttpResponse(QUrl(QStringLiteral("https://edisc.example/me/file/user/Zdj%C4%99cia")), 200,
                                    {{QStringLiteral("X-Qxed-Metadata"),
                                      QString::fromLatin1(
                                          QJsonDocument(folder).toJson(QJsonDocument::Compact).toPercentEncoding())}})};
    return answer;
}

// What both sides read, made once so that no round pays for building it. The temporary folder is
// declared first and so is removed last, after the manager is gone.
struct Fixture {
    QTemporaryDir root;
    Answer answer = folderAnswer();
    std::shared_ptr<QXEdiscManager> manager;
    QVariantMap requested;
    QString plainFile;

    Fixture()
    {
        // Comes before the manager is made, so that the manager starts with the temporary folder
        // as its data root and not the user's own.
        fnd::paths::setDataRoot(root.path());
        manager = QXEdiscManager::initWithContext(nullptr);
        const QXEdiscPath path =
            QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("Zdjęcia"));
        // Serves twice in each pass: as the request's parameter and as the folder under which the
        // manager files the result.
        requested = QXEDiscFile::dictionaryWithNamePathTypeNodeId(QStringLiteral("Zdjęcia"), path,
                                                                  QStringLiteral("folder"), QStringLiteral("42"));
        plainFile = root.filePath(QStringLiteral("plain.json"));
    }
};

// Built at the first call, which main makes once the QApplication stands and before anything is
// timed.
Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// Sends nothing: the ready answer goes straight to the handler, and the request only carries the
// parameter in and the result out. Handler and request are new in each call, while the manager is
// shared by all calls. The returned size is what main checks.
qsizetype throughManager()
{
    Fixture& f = fixture();
    QXEdiscAPIHandler handler(nullptr);
    auto request = std::make_shared<QXAPIDataRequest>(std::weak_ptr<QXAPIDataRequestDelegate>(), kQXEdiscFileList);
    request->addParamForKey(f.requested, kQXEdiscAPIDictionary);
    std::optional<fnd::Error> error;
    request->setResult(handler.handleResponseForDataRequestWithHttpResponseWithErr(f.answer.body, *request,
                                                                                     f.answer.response, error));
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    f.manager->setFolderParentDictCache(result->result().toMap(), f.requested, true);
    return f.manager->fileList().size();
}

// Sorts by name alone, with no folders or flagged entries first, so the two sides' lists match in
// length but not in order; main therefore compares only counts.
qsizetype throughPlainJson()
{
    Fixture& f = fixture();
    const QJsonDocument document = QJsonDocument::fromJson(f.answer.body);
    const QJsonArray children = document.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("children")).toArray();
    const QString base = QStringLiteral("me/file/user/Zdj%C4%99cia/");
    std::vector<QJsonObject> entries;
    entries.reserve(std::size_t(children.size()));
    for (const QJsonValue& value : children) {
        QJsonObject child = value.toObject();
        // The base is encoded already, so only the name is encoded here: "Plik 0 zdjęcie.jpg"
        // becomes "Plik%200%20zdj%C4%99cie.jpg".
        child.insert(QStringLiteral("path"),
                     base + QString::fromLatin1(QUrl::toPercentEncoding(child.value(QStringLiteral("name")).toString())));
        entries.push_back(std::move(child));
    }
    QCollator collator;
    // Numeric mode stays off, so digits compare one by one and "Plik 10" comes before "Plik 9".
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&collator](const QJsonObject& a, const QJsonObject& b) {
        return collator.compare(a.value(QStringLiteral("name")).toString(), b.value(QStringLiteral("name")).toString()) < 0;
    });
    QJsonArray sorted;
    for (const QJsonObject& entry : entries)
        sorted.append(entry);
    // QSaveFile writes to a temporary file and commit renames it over the last pass's result, so
    // the timing includes that replacement as well.
    QSaveFile file(f.plainFile);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("children"), sorted}}).toJson(QJsonDocument::Compact));
    file.commit();
    return qsizetype(entries.size());
}

void BM_ManagerFolder(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(throughManager());
    // Lets the report show entries per second: 3 iterations count as 30,000 items. These figures
    // stand apart from the ratio, which main takes from rounds of its own.
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ManagerFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainJsonFolder(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(throughPlainJson());
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainJsonFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Must be settled before the QApplication is made, which is when Qt picks its platform; one
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Each round's seconds are kept as well as handed to medianRatio, for the line of medians. The
    // ratio need not equal those medians divided: rounds of 10/5, 12/4 and 20/10 have a median
    // ratio of 2, but medians of 12 and 5, which give 2.4.
    std::vector<double> ours;
    std::vector<double> plain;
    qsizetype ourEntries = 0;
    qsizetype plainEntries = 0;
    constexpr int kRounds = 9;
    const double ratio = bench::medianRatio(
        kRounds,
        [&] {
            ours.push_back(bench::secondsOf([&] { ourEntries = throughManager(); }));
            return ours.back();
        },
        [&] {
            plain.push_back(bench::secondsOf([&] { plainEntries = throughPlainJson(); }));
            return plain.back();
        });
    // Looks at the last round's counts, before any figure is printed: a side that lost entries
    // would have done less work, and its ratio would mean nothing.
    if (ourEntries != plainEntries || ourEntries != kEntries) {
        std::fprintf(stderr, "entries differ: %lld against %lld\n", static_cast<long long>(ourEntries),
                     static_cast<long long>(plainEntries));
        return 1;
    }
    std::printf("manager %.1f ms, plain %.1f ms per %d entries (medians)\n", bench::median(ours) * 1000,
                bench::median(plain) * 1000, kEntries);
    std::printf("ratio %.2f\n", ratio);
    return 0;
}
